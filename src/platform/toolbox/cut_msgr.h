#pragma once

#include "platform/base/message.h"

#include <list>

// Messages that an atom utility leaves to its caller to post or drop.
class CUT_MSGR {
public:
    std::list<MSG_PTR> m_queue;
};

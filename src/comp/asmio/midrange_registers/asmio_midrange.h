// What the writers of the Obrel V and Pendrow V I/O registers share.
#pragma once

#include "comp/asmio/asmio_factory.h"

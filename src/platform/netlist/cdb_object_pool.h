// The netlists' objects and short arrays come from the process's pool of small blocks.
#pragma once

#include "platform/base/ztl_object_pool.h"
#include "platform/base/ztl_pool_vector.h"

using CDB_OBJECT_POOL = ZTL_OBJECT_POOL;
using CDB_POOLED = ZTL_POOLED;
template <class T>
using CDB_POOL_VECTOR = ZTL_POOL_VECTOR<T>;

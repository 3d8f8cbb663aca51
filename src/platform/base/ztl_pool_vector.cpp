/*
 * The one out-of-line exit for array counts beyond 32 bits.
 */
#include "platform/base/ztl_pool_vector.h"

#include "platform/base/internal_error.h"

void ztl_pool_vector_too_large()
{
    INTERNAL_ERROR("a pooled array of more than 4,294,967,295 elements");
}

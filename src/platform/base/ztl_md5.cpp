/*
 * Runs libmd's MD5 over a context held as raw bytes, which the constructor starts, update feeds
 * and both digest methods finish.
 */
#include "platform/base/ztl_md5.h"

#include <md5.h>

ZTL_MD5::ZTL_MD5()
{
    static_assert(sizeof(MD5_CTX) <= CONTEXT_SIZE);
    MD5Init(reinterpret_cast<MD5_CTX*>(m_context.data()));
}

ZTL_MD5& ZTL_MD5::update(std::string_view bytes)
{
    MD5Update(reinterpret_cast<MD5_CTX*>(m_context.data()), reinterpret_cast<const std::uint8_t*>(bytes.data()),
              bytes.size());
    return *this;
}

std::string ZTL_MD5::hex_digest() const
{
    // Finishing pads and alters the context, so it works on a copy and m_context can take more
    // bytes.
    auto finished = m_context;
    char digits[MD5_DIGEST_STRING_LENGTH];
    return MD5End(reinterpret_cast<MD5_CTX*>(finished.data()), digits);
}

ZTL_MD5::DIGEST ZTL_MD5::digest() const
{
    static_assert(sizeof(DIGEST) == MD5_DIGEST_LENGTH);
    auto finished = m_context;
    DIGEST bytes;
    MD5Final(bytes.data(), reinterpret_cast<MD5_CTX*>(finished.data()));
    return bytes;
}

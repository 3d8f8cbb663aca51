#include "platform/base/developer_file.h"

#include "platform/base/file_system.h"
#include "platform/base/message.h"

bool gen_write_developer_file(const std::string& path, std::string_view contents)
{
    std::string error;
    if (fio_write_file(path, contents, &error))
        return true;
    msg_post_error(error);
    return false;
}

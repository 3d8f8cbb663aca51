/*
 * Turns catalogue definitions into messages, or into null twins for suppressed non-errors, and
 * records registered ids in the default index and in a list per module.
 */
#include "platform/base/message_catalog.h"

#include <fmt/format.h>

namespace {

std::vector<MSG_ID>& ids_of_module(const std::string& module)
{
    // Built on first use, so a registrar that runs during static initialisation finds it ready.
    static std::map<std::string, std::vector<MSG_ID>> ids;
    return ids[module];
}

} // namespace

MSG_PTR MSG_DEFINITION::make(std::span<const std::string> args, INDEX_QUERY query) const
{
    if (query == ASK_INDEX && m_id.type != MSG_POST_ERROR && MSG_INDEX::get_default_index().is_suppressed(m_id.number))
        return MSG_POST::make_null(m_id.type);
    auto message = std::make_unique<MSG_POST>(m_id.type, fmt::format("{}/{}", m_text, m_name));
    message->fill_args(args);
    message->set_id(m_id.number);
    message->set_severity_level(m_severity_level);
    return message;
}

MSG_ID_REGISTRAR::MSG_ID_REGISTRAR(const char* module, std::initializer_list<MSG_ID> ids)
{
    for (const MSG_ID& id : ids) {
        // A repeated number keeps its first type in the index, yet is listed again below.
        MSG_INDEX::get_default_index().register_id(id.number, id.type);
        ids_of_module(module).push_back(id);
    }
}

const std::vector<MSG_ID>& MSG_ID_REGISTRAR::get_ids(const std::string& module)
{
    return ids_of_module(module);
}

/*
 * Finds where in the design's source a name belongs, and whether a message is switched off for it.
 */
#include "platform/project/hut_util.h"

#include "platform/base/message.h"
#include "platform/base/text.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hdb_section.h"

const HDB_SOURCE_FILE* HUT_UTIL::find_source_file(const HDB_INSTANCE_NAME* iname)
{
    // The walk starts at the parent, so the name's own entity does not count, and it ends at the
    // first entity found even when that one has no file.
    for (const HDB_INSTANCE_NAME* scope = iname->get_parent(); scope; scope = scope->get_parent())
        if (const HDB_SOURCE_COMPONENT* entity = scope->get_source_component())
            return entity->get_file();
    return nullptr;
}

void HUT_UTIL::add_iname_location_to_msg(MSG_POST* msg, const HDB_INSTANCE_NAME* iname)
{
    // Names do not remember their line.
    constexpr int k_whole_file = 0;
    const HDB_SOURCE_FILE* file = find_source_file(iname);
    msg->add_location(iname->get_short_hpath(), MSG_TEXT_LOCATION_SCHEMA(file ? file->get_name() : "", k_whole_file));
}

bool HUT_UTIL::is_message_disabled_for_iname(unsigned number, const HDB_INSTANCE_NAME* iname)
{
    const HDB_STRING_OPTION* option = HDB_STRING_OPTION::get_string_option(iname, ACF_MESSAGE_DISABLE);
    // Whole words are compared: the list "12, 345" does not disable number 34.
    return option && std::ranges::count(gen_split(option->get_value(), " ,"), std::to_string(number)) != 0;
}

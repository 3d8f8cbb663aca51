#pragma once

class HDB_INSTANCE_NAME;
class HDB_SOURCE_FILE;
class MSG_POST;

struct HUT_UTIL {
    /// Gives the message a location, called by the name's path, in the source file of the entity around the name.
    static void add_iname_location_to_msg(MSG_POST* msg, const HDB_INSTANCE_NAME* iname);
    /// The file that defines the innermost entity around the name; null when it is not known.
    static const HDB_SOURCE_FILE* find_source_file(const HDB_INSTANCE_NAME* iname);
    /// Whether a MESSAGE_DISABLE assignment to the name, or to an instance around it, lists the message's number.
    static bool is_message_disabled_for_iname(unsigned number, const HDB_INSTANCE_NAME* iname);
};

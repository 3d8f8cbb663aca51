/*
 * Registers the component's message catalog and builds the line that names one RAM as a ROM,
 * honouring the switch of its instance.
 */
#include "comp/pks/pks_msgs.h"

#include "platform/base/tracked_alloc.h"
#include "platform/project/hdb_instance_name.h"
#include "platform/project/hut_util.h"

static const MEM_INITIALIZER s_memory_tag(PALVOR_MODULE_TAG);

// The register include reads this macro, so the definition has to come first.
#define MSG_CATALOG "comp/pks/pks_msgs.inc"
#include "platform/base/message_catalog_register.inc"

MSG_PTR pks_msg_IPKS_PKS_RAM_IS_ACTUALLY_ROM_SUB(const HDB_INSTANCE_NAME* instance_name, const std::string& path)
{
    if (instance_name &&
        HUT_UTIL::is_message_disabled_for_iname(IPKS_PKS_RAM_IS_ACTUALLY_ROM_SUB.number(), instance_name))
        return MSG_POST::make_null(MSG_POST_INFO);
    // Only the per-instance switch silences these lines: the default index is not asked.
    MSG_PTR message = IPKS_PKS_RAM_IS_ACTUALLY_ROM_SUB.make_unsuppressed(path);
    // Without an instance the message goes out with no hierarchy path.
    if (instance_name)
        message->set_hierarchy_path(instance_name->get_hpath_to_root());
    return message;
}

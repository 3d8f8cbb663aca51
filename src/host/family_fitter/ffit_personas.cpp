#include "host/family_fitter/ffit_personas.h"

#include "db/ztk/ztk_pr_utility.h"
#include "platform/base/message.h"
#include "platform/base/notify.h"
#include "platform/netlist_splitter/asplit_netlist_splitter.h"

namespace {

// A persona is made from the partitions' databases, which the netlist splitter writes once the fit has succeeded.
class PERSONA_WRITER : public NTF_NOTIFY_TARGET {
public:
    PERSONA_WRITER()
    {
        on(ntf_get_registered_message(ASPLIT_NOTIFY_PARTITIONS_SAVED),
           [](std::uint64_t, std::int64_t) { return write_personas(); });
    }

private:
    static bool write_personas()
    {
        if (ZTK_PR_UTILITY::get_instance(false)->flow_create_all_active_persona_files())
            return true;
        msg_post_error("Can't write the persona files of the reconfigurable partitions in the folder persona");
        return false;
    }
};

} // namespace

bool ffit_take_input_personas()
{
    ZTK_PR_UTILITY* toolkit = ZTK_PR_UTILITY::get_instance(false);
    // Every persona is tried, so that the user hears of each one that cannot be taken.
    const bool extracted = toolkit->flow_process_input_persona_assignments();
    return toolkit->flow_override_partition_settings() && extracted;
}

void ffit_write_personas_after_each_split()
{
    // Heard for the rest of the process, through every fit that it runs; never destroyed, like the notifications.
    static const PERSONA_WRITER* s_writer = new PERSONA_WRITER;
    (void)s_writer;
}

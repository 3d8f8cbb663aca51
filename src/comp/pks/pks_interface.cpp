#include "comp/pks/pks_interface.h"

#include "comp/pks/pks_dev_selector.h"

bool PKS_INTERFACE::select_device_and_init_cdb_chip(CMP_FACADE* cmp)
{
    return m_root.start(cmp, true);
}

DEV_PART_ENUM PKS_INTERFACE::select_device(CMP_FACADE* cmp)
{
    return PKS_DEV_SELECTOR(cmp).select_part(true);
}

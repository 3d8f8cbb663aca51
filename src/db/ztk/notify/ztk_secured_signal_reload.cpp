#include "db/ztk/notify/ztk_secured_signal_reload.h"

// The toolkit keeps no secured-region signal manager yet, so there is nothing to reload or delete.

bool ztk_reload_secured_signals(bool /*only_reload*/)
{
    return false;
}

void ztk_delete_secured_signal_managers() {}

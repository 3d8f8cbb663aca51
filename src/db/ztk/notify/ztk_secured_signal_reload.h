// What the notification handlers need of the secured-region signal managers, one for each partition storage.
#pragma once

/// Loads the signals of the manager of the project's partitions again, when that manager exists: with `only_reload`
/// from the assignments alone, otherwise also from the last compilation. False when there is no such manager.
bool ztk_reload_secured_signals(bool only_reload);
/// Deletes the managers of both storages; the next request makes them afresh.
void ztk_delete_secured_signal_managers();

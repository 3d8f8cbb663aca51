// The interface of the library "netlist_splitter". After a fit of a design with partitions, it stores each partition's
// share of the compile as databases of its own. Its users bind it by name and do not link it.
#pragma once

#include <memory>
#include <string>

class BPM_BOUNDARY_PORT_MANAGER;
class CDB_ATOM_NETLIST;
class CMP_FACADE;
class HDB_CMP_ACTION_PT_INSTANCE;

enum ASPLIT_STAGE : int { ASPLIT_STAGE_POST_SYNTHESIS = 1, ASPLIT_STAGE_POST_FIT = 2 };

// Broadcast, synchronously, once asplit_start has written every partition's databases: what is made from them, such
// as the persona files of partial reconfiguration, is made then. A handler that answers false fails the split, and
// tells the user why.
inline constexpr const char* ASPLIT_NOTIFY_PARTITIONS_SAVED = "ASPLIT_NOTIFY_PARTITIONS_SAVED";

extern "C" {
// For every partition of the active boundary-port manager: its post-synthesis and post-fit databases (chip entry and
// hierarchy), its boundary ports, routing constraints and floorplan result, under its file path in
// db/compiled_partitions/. False, and the user is told, when a file cannot be written. Then broadcasts
// ASPLIT_NOTIFY_PARTITIONS_SAVED.
bool asplit_start(CMP_FACADE* facade);
// The same for the post-synthesis databases alone, of the synthesis that is stored now: what the next fit is made from.
// Where `names` is given, it receives the synthesis's action point that the partitions' name trees were written from,
// without its netlist, or null where there is none.
bool asplit_store_synthesis(CMP_FACADE* facade, std::unique_ptr<HDB_CMP_ACTION_PT_INSTANCE>* names);
// The log database of an exported partition of the stage: the revision's compilation log of that stage, when it has
// one. A file that cannot be written is a warning.
void asplit_create_zxp_logdb(ASPLIT_STAGE stage, std::string partition, std::string revision, CDB_ATOM_NETLIST* netlist,
                             BPM_BOUNDARY_PORT_MANAGER* bp_manager, std::string path);
// Takes the partition's atoms out of the netlist and leaves a black box in their place: one atom of the black-box
// type, named after the partition's root, whose inputs and outputs take over the partition's connections to the rest
// (an input for each signal that enters, an output for each that leaves, named as it is). False without an active
// boundary-port manager, or for a partition that has no atoms.
bool asplit_blackbox_one_partition(CDB_ATOM_NETLIST* netlist, int partition);
}

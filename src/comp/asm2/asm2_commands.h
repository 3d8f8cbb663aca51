// The work of the commands of ::palvor::asm2: the scripting state's operations, the host's accessor proxy, and the
// registration of the device types found in the device data.
#pragma once

#include "platform/base/file_path.h"

#include <string>
#include <vector>

int asm2_open_device(const std::string& device_name);
int asm2_open_sof(const std::string& path);
void asm2_close(int index);
// To the standard output.
void asm2_print_path(const std::string& path);
// These three need the proxy that the assembler host set; they answer 0.
int asm2_open_project_data(const std::string& name);
int asm2_assemble_project();
void asm2_dump_re_network(const std::vector<std::string>& arguments);
// The first call registers every "ddb_<device>_asmm.ddb" below the device data; every call then registers its
// arguments as pairs of a device name and a database path.
void asm2_load_devices(const std::vector<std::string>& arguments);
// The root and its subdirectories, level by level, each ending in '/'. False for an empty root, or when no directory
// could be listed.
bool asm2_collect_directories(const std::string& root, std::vector<FIO_PATH>& directories);

/*
 * Gives names to the words that report code prints and compares, as character arrays grouped by
 * the part of the report they serve. The arrays are inline constexpr, so the program holds one
 * object for each name, and static initializers may read them without any order of start-up. They
 * are arrays and not std::string: == between two of them compares addresses, so a comparison of
 * text needs a std::string or std::string_view on one side, or strcmp. Several names hold the same
 * text, so a lookup by text finds the wording and not the name. A change of wording therefore
 * reaches both the printed report and code that compares cells with that name.
 */
#pragma once

// Every panel title, column header and fixed cell word of the reports. Include this header from
// source files only, so that a new text rebuilds little.

// The frame of a report: stage folders, the legal notice and the flow settings.
inline constexpr char RDB_MAIN_COMPILER_STR[] = "Compilation Report";
// The text is also the start of "Synthesis Section" in RDB_SYNTHESIS_SECTION_FOLDER_NAME. A search
// for this folder has to compare the whole title, because a prefix test would accept both.
inline constexpr char RDB_TECHNOLOGY_MAPPER[] = "Synthesis";
inline constexpr char RDB_PARTITION_MERGE[] = "Partition Merge";
inline constexpr char RDB_FITTER[] = "Fitter";
inline constexpr char RDB_LEGAL_STR[] = "Legal Notice";
inline constexpr char RDB_MESSAGES_STR[] = "Messages";
// This title is RDB_SETTING_VALUE_COL plus one letter: "Settings" names the panel and "Setting"
// heads a column. A substring search for the column word also finds the title.
inline constexpr char RDB_SETTINGS[] = "Settings";
// Equal in text to RDB_OPTION, as RDB_SETTING_VALUE_COL is to RDB_SETTING. Code that finds a
// column by its header gets the same answer with either name as long as both wordings stay equal,
// so change them as a pair.
inline constexpr char RDB_SETTING_NAME_COL[] = "Option";
inline constexpr char RDB_SETTING_VALUE_COL[] = "Setting";
inline constexpr char RDB_SETTING_TARGET_COL[] = "Target";
inline constexpr char RDB_FLOW_SUMMARY[] = "Flow Summary";
inline constexpr char RDB_IO_ASSIGNMENT_ANALYSIS[] = "I/O Assignment Analysis";
inline constexpr char RDB_IO_SMART_RECOMPILE[] = "I/O Smart Recompile";
// Row labels such as this one are in sentence case, while the column headers above are single
// capitalized words. Lookups by label compare case, so "Start Date and Time" would not match.
inline constexpr char RDB_TIMESTAMP_VAL[] = "Start date and time";
inline constexpr char RDB_MAIN_TASK_VAL[] = "Main task";
// "Compilation" is also the first word of RDB_MAIN_COMPILER_STR, "Compilation Report". The short
// word stands for a cell and the long one for a title, so match the full text.
inline constexpr char RDB_COMPILER_VAL[] = "Compilation";
inline constexpr char RDB_REVISION_NAME[] = "Revision name";

// Folders of the fitter report.
inline constexpr char RDB_RESOURCE_USAGE_SECTION_NAME[] = "Resource Section";
inline constexpr char RDB_SYNTHESIS_SECTION_FOLDER_NAME[] = "Synthesis Section";
inline constexpr char RDB_IO_STANDARDS_FOLDER_NAME[] = "I/O Standards Section";
inline constexpr char RDB_IO_RULES_FOLDER_NAME[] = "I/O Rules Section";
inline constexpr char RDB_JWB_REPORT_FOLDER_NAME[] = "Transceiver Section";
inline constexpr char RDB_MEMORY_CONTENT_FOLDER_NAME[] = "Memory Contents";
inline constexpr char RDB_ROUTING_SECTIONS_FOLDER_NAME[] = "Logic and Routing Section";
inline constexpr char RDB_REC_ADVANCED_FITTER_DATA_FOLDER[] = "Advanced Fitter Data";
inline constexpr char RDB_REC_DELAY_ADDED_FOR_HOLD_TIMING_SUMMARY_FOLDER[] = "Delay Added for Hold Timing";

// Words of cells. Callers tell NONE and UNASSIGNED from real values by their text.
inline constexpr char RDB_YES[] = "yes";
// Yes and no are in lower case, unlike "Enabled" and "Disabled" below. A comparison with "No"
// fails, so compare with the constant and not with a literal typed by hand.
inline constexpr char RDB_NO[] = "no";
// Two hyphens with no blank. RDB_INDENT is the same two hyphens plus a blank, so sizeof gives 3
// here and 4 there, counting the terminator. An exact comparison keeps them apart, but a prefix
// test, or a comparison after trailing blanks are cut, takes a bare indent for an empty value.
inline constexpr char RDB_NONE[] = "--";
// Because this marker is recognized by its spelling, a real value that reads "Unassigned" cannot
// be told from a missing one. A new wording should not be a text that a pin, node or location
// could carry.
inline constexpr char RDB_UNASSIGNED[] = "Unassigned";
// RDB_UNKNOWN_IOBANK holds the same word for the bank column. A cell that reads "Unknown" does not
// show which of the two names was used to fill it.
inline constexpr char RDB_UNKNOWN[] = "Unknown";
inline constexpr char RDB_NOT_APPLICABLE[] = "Not applicable";
// Three names share "Not available": this one, RDB_NOT_AVAILABLE and RDB_TCO_NOT_AVAILABLE. A test
// against one of them accepts cells written with the others, which stops being true if a single
// one is reworded.
inline constexpr char RDB_NOT_AVAIL[] = "Not available";
inline constexpr char RDB_NOT_AVAILABLE[] = "Not available";
inline constexpr char RDB_TCO_NOT_AVAILABLE[] = "Not available";
// A missing slack has its own short form, "N/A", and is equal to neither "Not available" nor "Not
// applicable". A test for missing values that covers the longer words alone lets this one through
// as if it were a number.
inline constexpr char RDB_NO_SLACK_VAL[] = "N/A";
inline constexpr char RDB_ENABLED[] = "Enabled";
inline constexpr char RDB_DISABLED[] = "Disabled";
// High, Medium and Low match the first three words of RDB_LU_PACKING_DIFFICULTY further down,
// where a fourth level, "No fit", has no counterpart here.
inline constexpr char RDB_HIGH[] = "High";
inline constexpr char RDB_MEDIUM[] = "Medium";
inline constexpr char RDB_LOW[] = "Low";
inline constexpr char RDB_VCC[] = "VCC";
inline constexpr char RDB_GND[] = "GND";
inline constexpr char RDB_USER[] = "User";
// The same word appears as a column header in RDB_TBLHDR_TOTAL and
// RDB_TBLHDR_IO_RULE_SUMMARY_COUNT. When looking for a total, search the header row or the label
// column, not both, or the wrong cell may match.
inline constexpr char RDB_TOTAL[] = "Total";
// Four blanks, not a tab character. Text that is aligned by counting characters needs this: a tab
// counts as one character but may show as up to eight columns, which would shift what follows it
// on the line.
inline constexpr char RDB_TAB[] = "    ";
// The trailing blank belongs to the text, so it can be put straight before a label: RDB_INDENT
// followed by "Normal mode" gives "-- Normal mode". A lookup of an indented row by its label must
// include this prefix or strip it first.
inline constexpr char RDB_INDENT[] = "-- ";

// Column headers that many tables share.
inline constexpr char RDB_NAME[] = "Name";
inline constexpr char RDB_OPTION[] = "Option";
inline constexpr char RDB_SETTING[] = "Setting";
inline constexpr char RDB_VALUE[] = "Value";
inline constexpr char RDB_RESOURCE[] = "Resource";
inline constexpr char RDB_USAGE[] = "Usage";
// A lone percent sign is an incomplete conversion for printf, with undefined behavior if the text
// is passed as the format itself. Pass it as an argument to "%s" instead. With std::format it is
// an ordinary character.
inline constexpr char RDB_PERCENTAGE[] = "%";
inline constexpr char RDB_LENGTH[] = "Length";
inline constexpr char RDB_COUNT[] = "Count";
inline constexpr char RDB_FANOUT[] = "Fan-Out";
inline constexpr char RDB_NODE_NAME_COL[] = "Node Name";
inline constexpr char RDB_LOCATION_COL[] = "Location";
// Equal to RDB_NAME, and also to the name headers of the pin, DQS, memory PHY and ignored
// assignment tables. The separate names let one table change its header alone, but a shared lookup
// for "Name" would then miss that table.
inline constexpr char RDB_TBLE_HDR_NAME[] = "Name";
inline constexpr char RDB_TBLE_HDR_TYPE[] = "Type";
inline constexpr char RDB_TBLE_HDR_MODE[] = "Mode";
inline constexpr char RDB_TBLE_HDR_SIZE[] = "Size";
// Same text as RDB_LOCATION_COL and several later location headers. RDB_TBLHDR_MIGRATION_DEVICES
// style synonyms do not apply here: "Die Location" and "Migration Location" are different columns
// that merely end in this word, so a suffix match is too wide.
inline constexpr char RDB_TBLE_HDR_LOCATION[] = "Location";

// Netlist optimizations: columns.
inline constexpr char RDB_NETLIST_OPTIMIZATIONS[] = "Netlist Optimizations";
// The node, action, operation and reason headers describe one change to the netlist: what was
// changed, what was done to it, which step did it and why. The three groups below supply the
// words; a row could read "Duplicated", "Physical synthesis" and "Timing optimization".
inline constexpr char RDB_NODE_COL[] = "Node";
inline constexpr char RDB_ACTION_COL[] = "Action";
inline constexpr char RDB_OPERATION_COL[] = "Operation";
inline constexpr char RDB_REASON_COL[] = "Reason";
inline constexpr char RDB_NODE_PORT_COL[] = "Node Port";
// The port and the port name are separate columns on the source side, and the destination side
// repeats the pair. "Node Port" is a prefix of "Node Port Name", so columns have to be found by
// the whole header.
inline constexpr char RDB_NODE_PORT_INST_NAME_COL[] = "Node Port Name";
inline constexpr char RDB_DEST_NODE_COL[] = "Destination Node";
inline constexpr char RDB_DEST_NODE_PORT_COL[] = "Destination Port";
inline constexpr char RDB_DEST_NODE_PORT_INST_NAME_COL[] = "Destination Port Name";

// Netlist optimizations: operations.
inline constexpr char RDB_REGISTER_PACKING[] = "Register packing";
inline constexpr char RDB_PHYSICAL_SYNTHESIS[] = "Physical synthesis";
inline constexpr char RDB_PLACEMENT[] = "Placement";
inline constexpr char RDB_PLL_MERGING[] = "PLL merging";
inline constexpr char RDB_OE_DUPLICATION[] = "Output enable duplication";
inline constexpr char RDB_IO_REGISTER_OPTIMIZATION[] = "I/O register optimization";
// RDB_MANUAL_LOGIC_DUP_ASSIGNMENT_REASON is this text plus " assignment". The short form says what
// was done and the long form names the user setting that asked for it; whole-text comparison keeps
// an operation from passing as a reason.
inline constexpr char RDB_MANUAL_LOGIC_DUPLICATION[] = "Manual logic duplication";
inline constexpr char RDB_LCELL_INSERTION_LOGIC_DUPLICATION[] = "Logic cell insertion and logic duplication";

// Netlist optimizations: actions.
inline constexpr char RDB_CREATED_ACTION[] = "Created";
inline constexpr char RDB_DELETED_ACTION[] = "Deleted";
// Four actions say what became of a node in general: created, deleted, duplicated or inverted. The
// longer texts below also name the kind of node, as in "Packed register", so a count by exact text
// keeps them as separate actions.
inline constexpr char RDB_DUPLICATED_ACTION[] = "Duplicated";
inline constexpr char RDB_INVERTED_ACTION[] = "Inverted";
// "Merged" is the beginning of "Merged PLL" and "Merged register". A count of this action by
// prefix would add the other two: with 2 plain merges, 1 PLL and 4 registers it would give 7 in
// place of 2.
inline constexpr char RDB_MERGED_ACTION[] = "Merged";
inline constexpr char RDB_MERGED_PLL_ACTION[] = "Merged PLL";
inline constexpr char RDB_MERGED_REGISTER_ACTION[] = "Merged register";
inline constexpr char RDB_MODIFIED_ACTION[] = "Modified";
// This is the action on one register, while RDB_REGISTER_PACKING, "Register packing", is the
// operation that performs it. The words are close but belong in different columns.
inline constexpr char RDB_PACKED_REGISTER_ACTION[] = "Packed register";
inline constexpr char RDB_RETIMED_REGISTER_ACTION[] = "Retimed register";
inline constexpr char RDB_GLITCH_ABSORB_PIPELINE_ACTION[] = "Pipelined to absorb glitches";
inline constexpr char RDB_PIPELINED_ASYNCHRONOUS_SIGNAL_ACTION[] = "Pipelined asynchronous signal";

// Netlist optimizations: reasons.
inline constexpr char RDB_CARRY_CHAIN_LEGALIZATION_REASON[] = "Carry chain legalization";
inline constexpr char RDB_FAST_INPUT_REGISTER_ASSIGNMENT_REASON[] = "Fast input register assignment";
// OCT is printed as "termination" here and as "On-Chip Termination" in the memory PHY table. A
// search of reports for the abbreviation does not find this reason.
inline constexpr char RDB_FAST_OCT_REGISTER_ASSIGNMENT_REASON[] = "Fast termination register assignment";
// Differs from the next reason by the word "enable": one concerns the register that switches the
// output buffer on and off, the other the register that holds the output data. The texts part
// after "Fast output ", so a comparison cut short at that point mixes them up.
inline constexpr char RDB_FAST_OUTPUT_ENABLE_REGISTER_ASSIGNMENT_REASON[] = "Fast output enable register assignment";
inline constexpr char RDB_FAST_OUTPUT_REGISTER_ASSIGNMENT_REASON[] = "Fast output register assignment";
inline constexpr char RDB_FITTER_PERIPHERY_PLACEMENT_REASON[] = "Periphery placement";
inline constexpr char RDB_LOCATION_ASSIGNMENT_REASON[] = "Location assignment";
inline constexpr char RDB_MANUAL_LOGIC_DUP_ASSIGNMENT_REASON[] = "Manual logic duplication assignment";
inline constexpr char RDB_MIGRATION_REASON[] = "Device migration";
inline constexpr char RDB_PLL_USAGE_OPTIMIZATION_REASON[] = "PLL usage optimization";
inline constexpr char RDB_ROUTABILITY_OPTIMIZATION_REASON[] = "Routability optimization";
inline constexpr char RDB_TIMING_OPTIMIZATION_REASON[] = "Timing optimization";

// Assignments that were ignored or are in conflict.
inline constexpr char RDB_IGNORED_ASSIGNMENTS_TABLE[] = "Ignored Assignments";
inline constexpr char RDB_IGNORED_ASSIGNMENTS_IGNORED_NAME[] = "Name";
inline constexpr char RDB_IGNORED_ASSIGNMENTS_IGNORED_ENTITY[] = "Ignored Entity";
// From and to give the two ends of an ignored assignment, and the entity gives the part of the
// design it was made in. An assignment on a single node has no source end, so a row needs some
// text for the missing value to keep its columns in step.
inline constexpr char RDB_IGNORED_ASSIGNMENTS_IGNORED_FROM[] = "Ignored From";
inline constexpr char RDB_IGNORED_ASSIGNMENTS_IGNORED_TO[] = "Ignored To";
inline constexpr char RDB_IGNORED_ASSIGNMENTS_IGNORED_VALUE[] = "Ignored Value";
inline constexpr char RDB_IGNORED_ASSIGNMENTS_IGNORED_SOURCE[] = "Ignored Source";
// This and the next two texts are the values for the "Ignored Source" column. Compiler and HDL
// assignments share one text, so a reader of the report cannot tell these two origins apart by
// this cell.
inline constexpr char RDB_IGNORED_ASSIGNMENTS_SOURCE_COMPILER_OR_HDL[] = "Compiler or HDL assignment";
inline constexpr char RDB_IGNORED_ASSIGNMENTS_SOURCE_DEFAULT[] = "Default assignment";
inline constexpr char RDB_IGNORED_ASSIGNMENTS_SOURCE_ZSF[] = "Settings file assignment";
inline constexpr char RDB_WILDCARD_CONFLICT[] = "Wildcard Assignment Conflicts";
inline constexpr char RDB_ASGN_NAME[] = "Assignment";
inline constexpr char RDB_ASGN_FROM_WILDCARD[] = "From Wildcard";
inline constexpr char RDB_CONFLICT_WILDCARDS[] = "Conflicting Wildcards";
// "Tessel Region" occurs in this title, in RDB_TLR_COL and in RDB_TESSEL_REGION_SUMMARY. A new
// term for the region has to be set in the three texts together, or one report will use two words
// for the same thing.
inline constexpr char RDB_TLR_CONFLICT[] = "Tessel Region Conflicts";
inline constexpr char RDB_TLR_COL[] = "Tessel Region Constraint";
inline constexpr char RDB_LOC_SOURCE_COL[] = "Location Source";
inline constexpr char RDB_ZIC_CONFLICT_TABLE[] = "Incremental Compilation Conflicts";
// The eight conflict columns form two groups of four, node, setting, value and source. BAD marks
// the assignment that lost and OK the one that took effect. If one node is asked for two
// locations, the rejected one goes under "Overridden" and the one in force under "Honored";
// swapping the groups reverses the meaning of the row.
inline constexpr char RDB_ZIC_CONFLICT_BAD_NAME[] = "Overridden Node";
inline constexpr char RDB_ZIC_CONFLICT_BAD_SETTING[] = "Overridden Setting";
inline constexpr char RDB_ZIC_CONFLICT_BAD_VALUE[] = "Overridden Value";
// The name ends in TYPE but the column prints "Source", as does its honored partner: the cell
// tells where the assignment came from and not what kind it is.
inline constexpr char RDB_ZIC_CONFLICT_BAD_TYPE[] = "Overridden Source";
inline constexpr char RDB_ZIC_CONFLICT_OK_NAME[] = "Honored Node";
inline constexpr char RDB_ZIC_CONFLICT_OK_SETTING[] = "Honored Setting";
inline constexpr char RDB_ZIC_CONFLICT_OK_VALUE[] = "Honored Value";
inline constexpr char RDB_ZIC_CONFLICT_OK_TYPE[] = "Honored Source";

// Partitions and placement regions.
inline constexpr char RDB_TESSEL_REGION_SUMMARY[] = "Tessel Region Resource Usage";
inline constexpr char RDB_PARTITION_STATS[] = "Partition Statistics";
inline constexpr char RDB_PARTITION_NAME[] = "Partition Name";
inline constexpr char RDB_PARTITION_CONTENTS[] = "Partition Contents";
// Requested and used are separate columns because the netlist that was asked for need not be the
// one that was taken. When both cells are equal the request was followed, so filling both from the
// same value would hide a difference.
inline constexpr char RDB_PARTITION_SOURCE_REQ[] = "Netlist Type Requested";
inline constexpr char RDB_PARTITION_SOURCE_USED[] = "Netlist Type Used";

// Device settings and linked files.
inline constexpr char RDB_DEVICE_SPECIFIC_INFO_TABLE_NAME[] = "Device Options";
inline constexpr char RDB_OPERATING_SETTINGS_AND_CONDITIONS_TABLE_NAME[] = "Operating Settings and Conditions";
inline constexpr char RDB_NOMINAL_CORE_VOLTAGE[] = "Nominal core voltage";
// The lowest and highest junction temperature bound a range, and both are temperatures of the die
// and not of the surrounding air. Keep the pair in one unit so that the range can be read
// directly.
inline constexpr char RDB_MIN_JUNCTION_TEMPERATURE[] = "Lowest junction temperature";
inline constexpr char RDB_MAX_JUNCTION_TEMPERATURE[] = "Highest junction temperature";
inline constexpr char RDB_PINFILE[] = "Pin-Out File";
inline constexpr char RDB_EQUATIONS[] = "Equations";
inline constexpr char RDB_MIGRATION_DEVICES_TABLE_NAME[] = "Migration Devices";
inline constexpr char RDB_TBLHDR_MIGRATION_DEVICES[] = "Device";
// RDB_PIN_MIGRATION_LOCATION holds the same text for the package pin table. The two names let the
// tables differ, so rewording one leaves the other as it is.
inline constexpr char RDB_MIGRATION_LOCATION[] = "Migration Location";

// Resource usage: logic elements and lookup tables.
inline constexpr char RDB_RESOURCE_USAGE_SUMMARY_NAME[] = "Resource Usage Summary";
inline constexpr char RDB_TOTAL_LOGIC_ELEMENTS[] = "Total logic elements";
// Same label as RDB_TOTAL_LOGIC_ELEMENTS. If one panel held rows under both names, a lookup by
// label could not separate them, so use one of the two in any one table.
inline constexpr char RDB_TOTAL_LCELLS[] = "Total logic elements";
// By their wording, the next three classes do not overlap: a logic element uses its function
// alone, its register alone, or both. With 40, 10 and 50 of them, 100 elements are in use, 40 + 50
// = 90 hold a combinational function and 10 + 50 = 60 hold a register.
inline constexpr char RDB_LOGIC_CELLS_NO_REGISTER[] = "Combinational with no register";
inline constexpr char RDB_LOGIC_CELLS_ONLY_REGISTER[] = "Register only";
inline constexpr char RDB_LOGIC_CELLS_COMB_REGISTER[] = "Combinational with a register";
inline constexpr char RDB_TOTAL_COMBINATORIAL[] = "Total combinational functions";
inline constexpr char RDB_TOTAL_LCELL_LUT_USAGE[] = "Logic elements by number of LUT inputs";
// The rows from 0 to 7 inputs count functions by their exact number of inputs, so a function
// belongs to one row. A function of 0 inputs is a constant.
inline constexpr char RDB_TOTAL_0LUTS[] = "0-input functions";
inline constexpr char RDB_TOTAL_1LUTS[] = "1-input functions";
inline constexpr char RDB_TOTAL_2LUTS[] = "2-input functions";
inline constexpr char RDB_TOTAL_3LUTS[] = "3-input functions";
inline constexpr char RDB_TOTAL_4LUTS[] = "4-input functions";
inline constexpr char RDB_TOTAL_5LUTS[] = "5-input functions";
inline constexpr char RDB_TOTAL_6LUTS[] = "6-input functions";
inline constexpr char RDB_TOTAL_7LUTS[] = "7-input functions";
// This row and the next are cumulative, unlike the exact rows above. With 1, 2, 5 and 4 functions
// of 0, 1, 2 and 3 inputs, this one shows 1 + 2 + 5 = 8 and the next 8 + 4 = 12. Adding either to
// the exact rows counts the same functions twice.
inline constexpr char RDB_TOTAL_LTE_2LUTS[] = "Functions of up to 2 inputs";
inline constexpr char RDB_TOTAL_LTE_3LUTS[] = "Functions of up to 3 inputs";
inline constexpr char RDB_LCELLS_BY_MODE[] = "Logic elements by mode";
// The PLL value RDB_NORMAL_MODE reads "Normal" without the word mode. The two are not
// interchangeable in a comparison, although the names look alike.
inline constexpr char RDB_LCELLS_BY_MODE_NORMAL[] = "Normal mode";
inline constexpr char RDB_LCELLS_BY_MODE_ARITHMETIC[] = "Arithmetic mode";
inline constexpr char RDB_LCELLS_BY_MODE_SHARED_ARITHMETIC[] = "Shared arithmetic mode";
inline constexpr char RDB_LCELLS_BY_MODE_EXTENDED_LUT[] = "Extended LUT mode";
inline constexpr char RDB_LCELLS_BY_MODE_QFBK[] = "Register feedback mode";
inline constexpr char RDB_LCELLS_BY_MODE_REGCASC[] = "Register cascade mode";
inline constexpr char RDB_LCELLS_BY_MODE_SYNC[] = "Synchronous clear or load mode";
inline constexpr char RDB_LCELLS_BY_MODE_ASYNC[] = "Asynchronous clear or load mode";
inline constexpr char RDB_USER_INSERTED_LCELLS[] = "User-inserted logic elements";
inline constexpr char RDB_VIRTUAL_PINS[] = "Virtual pins";
inline constexpr char RDB_LOGIC[] = "Logic";
inline constexpr char RDB_MEMORY[] = "Memory";
// A suffix that starts with its own colon and blank, so it goes directly after a noun: "ALMs"
// followed by this text gives the same label as RDB_TOTAL_ALES, "ALMs: partly or fully used".
// Adding a blank in between would break that match.
inline constexpr char RDB_LU_PARTIAL_OR_COMPLETE[] = ": partly or fully used";
// The same note as RDB_LU_ALMS_MEM_NOTE. It has no leading blank, so code that puts it behind a
// label must add one, unlike the suffix above.
inline constexpr char RDB_LU_LABS_MEM_NOTE[] = "(at most half of all)";

// Resource usage: adaptive LUTs.
inline constexpr char RDB_LOGIC_CELLS_USED[] = "ALUTs used";
inline constexpr char RDB_LOGIC_UTILIZATION[] = "Logic utilization";
inline constexpr char RDB_COMBINATIONAL[] = "Combinational";
inline constexpr char RDB_TOTAL_COMB_ALUTS[] = "Combinational ALUTs";
inline constexpr char RDB_TOTAL_MEMLAB_ALUTS[] = "Memory ALUTs";
// Counts ALUTs, whereas RDB_TOTAL_LUTREG_REGISTERS, "Registers built from ALUTs", counts the
// registers they form. The units differ, so the two figures need not be equal and must not be
// added. The text also begins with "ALUTs used", the whole label of RDB_LOGIC_CELLS_USED.
inline constexpr char RDB_TOTAL_LUTREG_ALUTS[] = "ALUTs used as registers";
inline constexpr char RDB_TOTAL_LUT_USAGE[] = "ALUTs by number of inputs";
inline constexpr char RDB_ALUTS_BY_MODE[] = "ALUTs by mode";
inline constexpr char RDB_TOTAL_ALES[] = "ALMs: partly or fully used";
inline constexpr char RDB_LU_COMB_ALUT[] = "Combinational ALUTs";
// This fragment and the next start in lower case because they continue the row they belong to.
// Alone they do not say what is being used, so keep them below or behind a label that names the
// ALUTs.
inline constexpr char RDB_LU_LUTS_LOGIC[] = "used for logic";
// A route-through passes one input to the output unchanged. Such a LUT is occupied but computes
// nothing, which is why it is counted apart from the logic.
inline constexpr char RDB_LU_LUTS_WIRELUT[] = "used as route-throughs";
inline constexpr char RDB_LU_ALUT_MEM_BY_MODE[] = "Memory ALUTs";
// The depth is the number of addresses of one memory, so the three rows stand for 4, 5 and 6
// address bits: 2 to the power of 4 is 16, and one more bit doubles it to 32 and then to 64.
inline constexpr char RDB_LU_MEM_BY_MODE_16[] = "16 addresses deep";
inline constexpr char RDB_LU_MEM_BY_MODE_32[] = "32 addresses deep";
inline constexpr char RDB_LU_MEM_BY_MODE_64[] = "64 addresses deep";

// Resource usage: adaptive logic modules. The letters tie the rows into one sum.
inline constexpr char RDB_LOGIC_UTILIZATION_ALM[] = "Logic utilization (ALMs needed / ALMs on the device)";
// Same numerator as the row before but a different base. If 100 ALMs are needed, a region of 400
// is 25% full while a device of 10000 is 1% full, so using the wrong label makes the ratio
// misleading.
inline constexpr char RDB_LOGIC_UTILIZATION_ALM_TLR[] = "Logic utilization (ALMs needed / ALMs in the region)";
// The formula refers to rows by their letters. With A = 1000 ALMs placed, B = 80 that could be
// recovered and C = 30 unavailable, the need is 1000 - 80 + 30 = 950. Changing a letter below
// without changing this text breaks the link.
inline constexpr char RDB_LU_ALM_NEEDED[] = "ALMs needed [=A-B+C]";
// Starts with a blank so that it can follow a label directly: after RDB_LU_ALM_FINAL it gives "[A]
// ALMs in the final placement [=a+b+c+d]". The letters are those of the rows below that label.
inline constexpr char RDB_LU_ALM_EQN[] = " [=a+b+c+d]";
inline constexpr char RDB_LU_ALM_FINAL[] = "[A] ALMs in the final placement";
// Small letters are parts of the capital letter above them. The four parts of A split the placed
// ALMs by use: 600 with both, 250 with LUTs, 100 with registers and 50 as memory add up to 1000.
inline constexpr char RDB_LU_ALM_LUT_FF[] = "[a] With LUTs and registers";
inline constexpr char RDB_LU_ALM_LUT[] = "[b] With LUTs only";
inline constexpr char RDB_LU_ALM_FF[] = "[c] With registers only";
inline constexpr char RDB_LU_ALM_MEM[] = "[d] Used as memory";
inline constexpr char RDB_LU_ALMS_MEM_NOTE[] = "(at most half of all)";
// A large B means that the placement was spread out and could be packed tighter. The formula
// subtracts it, so ALMs that are occupied but not required do not count as needed.
inline constexpr char RDB_LU_ALM_RECOVERABLE[] = "[B] ALMs that denser packing would recover";
inline constexpr char RDB_LU_ALM_UNAVAILABLE[] = "[C] ALMs unavailable";
// The letters a to d start again here for the parts of C, so "[a]" alone is ambiguous and has to
// be read with its parent row. For example 12 + 9 + 6 + 3 = 30 ALMs unavailable.
inline constexpr char RDB_LU_ALM_UNAVAILABLE_LOCATION_CONSTRAINED_LOGIC[] = "[a] Because of location constraints";
inline constexpr char RDB_LU_ALM_UNAVAILABLE_LAB_WIDE_SIGNALS[] = "[b] Because of LAB-wide signal conflicts";
inline constexpr char RDB_LU_ALM_UNAVAILABLE_LAB_INPUT_LIMITS[] = "[c] Because of LAB input limits";
inline constexpr char RDB_LU_ALM_UNAVAILABLE_VIRTUAL_IOS[] = "[d] Because of virtual I/Os";
inline constexpr char RDB_LU_PACKING_DIFFICULTY[] = "Packing difficulty";
inline constexpr char RDB_LU_PACKING_DIFFICULTY_LOW[] = "Low";
inline constexpr char RDB_LU_PACKING_DIFFICULTY_MEDIUM[] = "Medium";
inline constexpr char RDB_LU_PACKING_DIFFICULTY_HIGH[] = "High";
// One step beyond "High": the scale runs Low, Medium, High, No fit. Code that maps these words to
// an order has to place this one last and cannot use the generic level words for it.
inline constexpr char RDB_LU_PACKING_DIFFICULTY_NO_FIT[] = "No fit";

// Resource usage: registers.
inline constexpr char RDB_REGISTERS[] = "Registers";
inline constexpr char RDB_TOTAL_REGISTERS[] = "Total registers";
inline constexpr char RDB_TOTAL_LAB_REGISTERS[] = "Dedicated logic registers";
inline constexpr char RDB_TOTAL_IO_REGISTERS[] = "I/O registers";
// A different label from "I/O registers" just above, though both are about registers at the pins.
// Code that searches for one does not find the other.
inline constexpr char RDB_NUM_IO_REGISTERS[] = "Registers in I/O elements";
inline constexpr char RDB_TOTAL_LUTREG_REGISTERS[] = "Registers built from ALUTs";
inline constexpr char RDB_LU_FF_LOGIC_REGISTERS[] = "Dedicated logic registers";
// The next rows give two splits of the same registers, by type and by function. With 900 primary
// and 100 secondary registers, the function split might be 980 of the design and 20 duplicates;
// both make 1000, and adding the two splits would double the count.
inline constexpr char RDB_LU_FF_BY_TYPE[] = "By type";
inline constexpr char RDB_LU_FF_BY_TYPE_PRIM[] = "Primary registers";
inline constexpr char RDB_LU_FF_BY_TYPE_SEC[] = "Secondary registers";
inline constexpr char RDB_LU_FF_BY_FUNCTION[] = "By function";
inline constexpr char RDB_LU_FF_BY_FUNCTION_DESIGN[] = "Registers of the design";
// Duplicates made for routing raise the register count above what the design describes. Comparing
// the register total with the source of the design therefore needs the row of design registers.
inline constexpr char RDB_LU_FF_BY_FUNCTION_ROUTER[] = "Registers duplicated for routing";
// The leading blank separates this sentence from text placed before it. At the start of a line it
// would show as an indent.
inline constexpr char RDB_LU_FF_FOOTNOTE[] = " Registers inside memory and DSP blocks are not counted.";

// Resource usage: product-term devices.
inline constexpr char RDB_MCELLS[] = "Macrocells";
inline constexpr char RDB_TOTAL_MCELL_PTERMS[] = "Product terms used";
inline constexpr char RDB_TURBO_BIT_USED[] = "Macrocells with the turbo bit";
inline constexpr char RDB_ESB_PTERM_BITS_USED[] = "Memory bits used as product terms";

// Resource usage: structured ASICs.
inline constexpr char RDB_TOTAL_CLES[] = "Total CLEs";
inline constexpr char RDB_TOTAL_CLE_MACROS[] = "Total CLE macros";
inline constexpr char RDB_CLES[] = "CLEs";
inline constexpr char RDB_CLE_MACROS[] = "CLE macros";
inline constexpr char RDB_COMB_CLES[] = "Combinational logic";
// Same text as RDB_REGISTERS. In a table of CLEs the row counts cells that are used as registers,
// so the panel decides the meaning of the word and not the label.
inline constexpr char RDB_FF_CLES[] = "Registers";
inline constexpr char RDB_HRAM_CLES[] = "Memory built from CLEs";
inline constexpr char RDB_BUFFER_CLES[] = "Buffers";
inline constexpr char RDB_RESERVED_CLES[] = "Reserved CLEs";
inline constexpr char RDB_USER_INSERTED_CLCELL_MACROS[] = "User-inserted CLE macros";
inline constexpr char RDB_MERROW_DEVICE_RESOURCE_GUIDE[] = "Merrow Device Resource Guide";
// The guides come in pairs, and the names with REVERSE print the word "Prototype". The order of
// the words in the name does not follow the title, so check the text when picking one.
inline constexpr char RDB_MERROW_REVERSE_DEVICE_RESOURCE_GUIDE[] = "Merrow Prototype Device Resource Guide";
inline constexpr char RDB_CL_DEVICE_RESOURCE_GUIDE[] = "Castline Device Resource Guide";
inline constexpr char RDB_CLX_REVERSE_DEVICE_RESOURCE_GUIDE[] = "Castline Prototype Device Resource Guide";

// Resource usage: pins, memory, DSP, interconnect and fan-out.
inline constexpr char RDB_USER_IO_PINS[] = "I/O pins";
inline constexpr char RDB_CLOCK_PINS[] = "Clock pins";
// Differs from the column header RDB_TBLHDR_DEDICATED_INPUT_PINS by capitals alone. A comparison
// that ignores case would treat the row label and the header as one text.
inline constexpr char RDB_DEDICATED_INPUT_PINS[] = "Dedicated input pins";
inline constexpr char RDB_GLOBAL_SIGNALS[] = "Global signals";
inline constexpr char RDB_UFMS[] = "User flash memory blocks";
inline constexpr char RDB_TOTAL_LUTRAM_BITS[] = "Total LUT RAM bits";
inline constexpr char RDB_TOTAL_MEMORY_BITS[] = "Total memory bits";
// Narrower than the total above: memory built from LUTs is not in a block. The implementation row
// below counts what the blocks provide, which can exceed what the design stores, because a block
// is taken in fixed shapes.
inline constexpr char RDB_TOTAL_BLOCK_MEMORY_BITS[] = "Total block memory bits";
inline constexpr char RDB_TOTAL_RAM_BLOCK_BITS[] = "Total RAM block bits";
inline constexpr char RDB_TOTAL_BLOCK_MEMORY_IMPL_BITS[] = "Total block memory implementation bits";
// The name ends in CLES but the text counts blocks, and so do the two after it. Put a number of
// blocks in these rows, not the number of CLEs.
inline constexpr char RDB_DSP_CLES[] = "DSP blocks";
inline constexpr char RDB_FP_DSP_CLES[] = "Floating-point DSP blocks";
inline constexpr char RDB_UIB_CLES[] = "Interface bus blocks";
inline constexpr char RDB_DSP_9_BIT_BLOCK_ELEMENTS[] = "DSP block 9-bit elements";
// Elements of 9 and of 18 bits are different units, so equal figures in the two rows do not stand
// for equal amounts of multiplier hardware.
inline constexpr char RDB_DSP_18_BIT_BLOCK_ELEMENTS[] = "DSP block 18-bit elements";
inline constexpr char RDB_DSP_9_BIT_BLOCK_ELEMENTS_PENDROWII[] = "Multiplier 9-bit elements";
// The label fixes the order of three figures in one cell: total, horizontal, vertical. Code that
// fills the cell must keep this order, since nothing else in the row says which figure is which.
inline constexpr char RDB_DETAILED_INTERCONNECT_AVERAGE_USAGE[] =
    "Average interconnect usage (total / horizontal / vertical)";
// Uses the same order as the average row so that the figures can be compared one by one. A peak is
// at least as large as the average over the same wires.
inline constexpr char RDB_DETAILED_INTERCONNECT_PEAK_USAGE[] =
    "Peak interconnect usage (total / horizontal / vertical)";
inline constexpr char RDB_HORIZONTAL_INTERCONNECT_LENGTH[] = "Horizontal interconnect length";
inline constexpr char RDB_VERTICAL_INTERCONNECT_LENGTH[] = "Vertical interconnect length";
inline constexpr char RDB_MAX_FANOUT[] = "Maximum fan-out";
// Leaves out global signals, which are carried by networks made for many loads. If a clock feeds
// 5000 registers and the busiest ordinary signal feeds 120, the maximum above is 5000 and this row
// shows 120, the one that matters for routing.
inline constexpr char RDB_HIGHEST_NONGLOBAL_FANOUT[] = "Highest non-global fan-out";
inline constexpr char RDB_TOTAL_FANOUT[] = "Total fan-out";
// The average is the total divided by the number of drivers: 1200 connections from 400 nodes give
// 3. An empty design has no drivers, so the division needs a guard before this row is filled.
inline constexpr char RDB_AVERAGE_FANOUT[] = "Average fan-out";

// Resource usage: power tiles.
inline constexpr char RDB_TOTAL_LOW_POWER_TILES[] = "Low-power tiles";
// Tiles in use and unused are the two parts of the row above: 50 low-power tiles may be 30 in use
// and 20 unused. That row's label is a prefix of both parts, so look it up by the whole text.
inline constexpr char RDB_USED_LOW_POWER_TILES[] = "Low-power tiles in use";
inline constexpr char RDB_UNUSED_LOW_POWER_TILES[] = "Low-power tiles unused";
inline constexpr char RDB_TOTAL_HIGH_SPEED_TILES[] = "High-speed tiles";
// The LAB rows repeat the tile rows for tiles that hold LABs, so they are a subset. Do not add
// them to the counts above.
inline constexpr char RDB_TOTAL_LOW_POWER_LAB_TILES[] = "Low-power LAB tiles";
inline constexpr char RDB_USED_LOW_POWER_LAB_TILES[] = "Low-power LAB tiles in use";
inline constexpr char RDB_UNUSED_LOW_POWER_LAB_TILES[] = "Low-power LAB tiles unused";
inline constexpr char RDB_TOTAL_HIGH_SPEED_LAB_TILES[] = "High-speed LAB tiles";

// Resource usage: the hard processor system.
inline constexpr char RDB_TOTAL_HPS[] = "Hard processor system";
inline constexpr char RDB_HPS_BOOT_FROM_FPGA[] = "Boot from FPGA";
inline constexpr char RDB_HPS_CLOCKS_RESETS[] = "Clocks and resets";
inline constexpr char RDB_HPS_CROSS_TRIGGER[] = "Cross trigger";
inline constexpr char RDB_HPS_HPS2FPGA[] = "Processor-to-FPGA bridge";
// The direction in a bridge label runs from the side that starts a transfer to the side that
// answers. Here the FPGA logic starts it; in the row before, the processor does.
inline constexpr char RDB_HPS_FPGA2HPS[] = "FPGA-to-processor bridge";
inline constexpr char RDB_HPS_HPS2FPGA_LIGHT_WEIGHT[] = "Lightweight processor-to-FPGA bridge";
inline constexpr char RDB_HPS_FPGA2SDRAM[] = "FPGA-to-SDRAM bridge";
inline constexpr char RDB_HPS_INTERRUPTS[] = "Interrupts";
inline constexpr char RDB_HPS_JTAG[] = "JTAG";
// Loaned pins belong to the processor system but are driven by FPGA logic. They are therefore not
// available to a processor peripheral at the same time.
inline constexpr char RDB_HPS_LOAN_IO[] = "Loaned I/O";
inline constexpr char RDB_HPS_MPU_EVENT_STANDBY[] = "Processor event and standby";
inline constexpr char RDB_HPS_MPU_GENERAL_PURPOSE[] = "Processor general-purpose I/O";
inline constexpr char RDB_HPS_STM_EVENT[] = "System trace events";
inline constexpr char RDB_HPS_TPIU_TRACE[] = "Trace port";
inline constexpr char RDB_HPS_DMA[] = "DMA";
inline constexpr char RDB_HPS_PERIPHERAL_CAN[] = "CAN";
inline constexpr char RDB_HPS_PERIPHERAL_EMAC[] = "Ethernet MAC";
inline constexpr char RDB_HPS_PERIPHERAL_I2C[] = "I2C";
inline constexpr char RDB_HPS_PERIPHERAL_NAND[] = "NAND flash";
inline constexpr char RDB_HPS_PERIPHERAL_QSPI[] = "Quad SPI";
inline constexpr char RDB_HPS_PERIPHERAL_SDMMC[] = "SD/MMC";
// Master and slave are separate rows since a controller plays one role. The row for quad SPI above
// is another interface again, so "SPI" alone is too loose a search term.
inline constexpr char RDB_HPS_PERIPHERAL_SPI_MASTER[] = "SPI master";
inline constexpr char RDB_HPS_PERIPHERAL_SPI_SLAVE[] = "SPI slave";
inline constexpr char RDB_HPS_PERIPHERAL_UART[] = "UART";
inline constexpr char RDB_HPS_PERIPHERAL_USB[] = "USB";

// Charts of LABs and expanders.
inline constexpr char RDB_LAB_CHART_NAME[] = "LAB";
inline constexpr char RDB_LCELL_COUNT[] = "Logic Elements";
// The logic element charts are histograms: the x axis is the number in one LAB and the y axis the
// number of LABs with that value. LABs with 10, 10 and 7 elements give a bar of height 2 at 10 and
// one of height 1 at 7.
inline constexpr char RDB_LAB_CHART_X_NAME[] = "Number of Logic Elements";
inline constexpr char RDB_LAB_CHART_X_NAME_LOWBECK[] = "Number of ALMs";
inline constexpr char RDB_LAB_CHART_Y_NAME[] = "Number of LABs";
inline constexpr char RDB_LAB_WIDE_SIGNALS_CHART_NAME[] = "LAB-wide Signals";
inline constexpr char RDB_LAB_SIGNALS_SOURCED_CHART_NAME[] = "LAB Signals Sourced";
inline constexpr char RDB_NUM_SIGNALS_SOURCED[] = "Number of Signals Sourced";
// Counts the sourced signals that also leave the LAB, so a LAB's value here is at most its value
// in the chart before. If a LAB drives 12 signals and 5 stay inside, it falls at 12 there and at 7
// here. The shorter title is a prefix of this one.
inline constexpr char RDB_LAB_SIGNALS_SOURCED_OUT_CHART_NAME[] = "LAB Signals Sourced Out";
inline constexpr char RDB_NUM_SIGNALS_SOURCED_OUT[] = "Number of Signals Sourced Out";
inline constexpr char RDB_LAB_DISTINCT_INPUTS_CHART_NAME[] = "LAB Distinct Inputs";
// Distinct means that a signal counts once however many cells of the LAB it feeds. One signal used
// by three cells adds 1, not 3.
inline constexpr char RDB_NUM_DISTINCT_INPUTS[] = "Number of Distinct Inputs";
inline constexpr char RDB_LAB_MC_CHART_NAME[] = "LAB Macrocells";
inline constexpr char RDB_LAB_MC_CHART_X_NAME[] = "Number of Macrocells";
inline constexpr char RDB_PIA_INTERCONNECT_CHART_NAME[] = "LAB External Interconnect";
inline constexpr char RDB_PIA_INTERCONNECT_CHART_X_NAME[] = "Number of Interconnect Lines";
inline constexpr char RDB_PARALLEL_EXPANDER_CHART_NAME[] = "Parallel Expanders";
inline constexpr char RDB_EXPANDER_CHART_X_NAME[] = "Chain Length";
// The expander chart counts chains and not expanders: chains of length 2, 2 and 3 give height 2 at
// 2 and height 1 at 3, for 7 expanders in total.
inline constexpr char RDB_EXPANDER_CHART_Y_NAME[] = "Number of Chains";
inline constexpr char RDB_SHAREABLE_EXPANDER_TABLE_NAME[] = "Shareable Expanders";
inline constexpr char RDB_SHAREABLE_EXPANDER_CHART_X_NAME[] = "Number of Shareable Expanders";

// Interconnect tables.
inline constexpr char RDB_REGISTER_CASCADE_CHAINS_TABLE_NAME[] = "Register Cascade Chains";
inline constexpr char RDB_INTERCONNECT_USAGE_SUMMARY_TABLE_NAME[] = "Interconnect Usage Summary";
inline constexpr char RDB_TBLHDR_INTERCONNECT_RESOURCE_TYPE[] = "Interconnect Resource Type";
inline constexpr char RDB_OTHER_ROUTING_USAGE_SUMMARY_TABLE_NAME[] = "Other Routing Usage Summary";
inline constexpr char RDB_TBLHDR_OTHER_ROUTING_RESOURCE_TYPE[] = "Other Routing Resource Type";
inline constexpr char RDB_DIRECT_LINK[] = "Direct link";
inline constexpr char RDB_LC_INTERCONNECTION_TABLE_NAME[] = "Logic Cell Interconnection";
// Same text as the chart name RDB_LAB_CHART_NAME, but used as a column header. The input and
// output headers below likewise equal the direction words RDB_INPUT_PIN and RDB_OUTPUT_PIN.
inline constexpr char RDB_TBLHDR_LAB[] = "LAB";
inline constexpr char RDB_TBLHDR_LCELL[] = "Logic Cell";
inline constexpr char RDB_TBLHDR_INPUT[] = "Input";
inline constexpr char RDB_TBLHDR_OUTPUT[] = "Output";

// Signal tables.
inline constexpr char RDB_CONTROL_SIGNAL_TABLE_NAME[] = "Control Signals";
inline constexpr char RDB_GLOBAL_SIGNAL_TABLE_NAME[] = "Global and Other Fast Signals";
// The counterpart of the table above: a signal that has a global line belongs there, and one that
// fans out widely over ordinary routing belongs here. A signal with many loads here is a candidate
// for a global line.
inline constexpr char RDB_FANOUT_TABLE_NAME[] = "Non-Global High Fan-Out Signals";
inline constexpr char RDB_TBLHDR_GLOBAL[] = "Global";
inline constexpr char RDB_GLOBAL_RESOURCE_USED[] = "Global Resource Used";
inline constexpr char RDB_GLOBAL_LINE_NAME[] = "Global Line Name";
inline constexpr char RDB_FANOUT_USING_DELAYED_CLOCK[] = "Fan-Out on Delayed Clock";
inline constexpr char RDB_CLKBUF_ENA[] = "Enable Source";
inline constexpr char RDB_INCLK_0[] = "Clock Input 0 Source";
inline constexpr char RDB_INCLK_1[] = "Clock Input 1 Source";
inline constexpr char RDB_INCLK_2[] = "Clock Input 2 Source";
inline constexpr char RDB_INCLK_3[] = "Clock Input 3 Source";
// Two select signals suffice for the four clock inputs above, since two bits have 2 x 2 = 4
// combinations. A buffer that does not switch has no select source, and its cells still need a
// text to fill the columns.
inline constexpr char RDB_CLKSEL_0[] = "Clock Select 0 Source";
inline constexpr char RDB_CLKSEL_1[] = "Clock Select 1 Source";

// Prefixes of clock line names; the line number follows directly.
inline constexpr char RDB_GLOBAL_CLOCK[] = "GCLK";
inline constexpr char RDB_LOCAL_CLOCK[] = "RCLK";
inline constexpr char RDB_FAST_CLOCK[] = "FCLK";
inline constexpr char RDB_PERIPHERY_CLOCK[] = "PCLK";

// Usages of a control signal. They are counted by text, so no two may be equal.
inline constexpr char RDB_CLK[] = "Clock";
// Starts with the whole text of RDB_CLK. The texts differ, as the counting needs, but a count by
// prefix would add clock enables to clocks.
inline constexpr char RDB_CE[] = "Clock enable";
inline constexpr char RDB_CLR[] = "Async. clear";
inline constexpr char RDB_ALOAD[] = "Async. load";
inline constexpr char RDB_PRESET[] = "Preset";
// "Async. clear" contains this text if case is ignored. With 3 synchronous and 5 asynchronous
// clears, a search that ignores case finds 8 here, so compare exactly.
inline constexpr char RDB_SCLEAR[] = "Sync. clear";
inline constexpr char RDB_SLOAD[] = "Sync. load";
// Synchronous preset has its own text, while RDB_PRESET carries no such mark. Shortening this one
// to "Preset" would merge the two counts.
inline constexpr char RDB_SPRESET[] = "Sync. preset";
inline constexpr char RDB_OE[] = "Output enable";
inline constexpr char RDB_WE[] = "Write enable";
inline constexpr char RDB_RE[] = "Read enable";
inline constexpr char RDB_INVERTA[] = "Operand inversion";
inline constexpr char RDB_ADDNSUB[] = "Add/subtract select";

// RAM summary.
inline constexpr char RDB_MEMORY_TABLE_NAME[] = "RAM Summary";
inline constexpr char RDB_TBLE_HDR_CLOCK_MODE[] = "Clock Mode";
// Depth is a number of words and width a number of bits per word, so a port sees depth x width
// bits. Ports may have different shapes over one memory: 256 x 8 on port A and 512 x 4 on port B
// are both 2048 bits.
inline constexpr char RDB_TBLE_HDR_PORTA_DEPTH[] = "Port A Depth";
inline constexpr char RDB_TBLE_HDR_PORTA_WIDTH[] = "Port A Width";
inline constexpr char RDB_TBLE_HDR_PORTB_DEPTH[] = "Port B Depth";
inline constexpr char RDB_TBLE_HDR_PORTB_WIDTH[] = "Port B Width";
inline constexpr char RDB_TBLE_HDR_PORTA_IS_REG_INPUT[] = "Port A Input Registers";
inline constexpr char RDB_TBLE_HDR_PORTA_IS_REG_OUTPUT[] = "Port A Output Registers";
inline constexpr char RDB_TBLE_HDR_PORTB_IS_REG_INPUT[] = "Port B Input Registers";
inline constexpr char RDB_TBLE_HDR_PORTB_IS_REG_OUTPUT[] = "Port B Output Registers";
// The implementation columns give the shape the device really provides, next to the logical shape
// above. A memory of 600 x 8 = 4800 bits that is built as 1024 x 8 occupies 8192 bits, so the two
// sets of columns must not be filled from the same source.
inline constexpr char RDB_TBLE_HDR_IMPL_PORTA_DEPTH[] = "Implementation Port A Depth";
inline constexpr char RDB_TBLE_HDR_IMPL_PORTA_WIDTH[] = "Implementation Port A Width";
inline constexpr char RDB_TBLE_HDR_IMPL_PORTB_DEPTH[] = "Implementation Port B Depth";
inline constexpr char RDB_TBLE_HDR_IMPL_PORTB_WIDTH[] = "Implementation Port B Width";
inline constexpr char RDB_TBLE_HDR_IMPLEMENTATION_BITS[] = "Implementation Bits";
inline constexpr char RDB_TBLE_HDR_MIF[] = "Initialization File";
inline constexpr char RDB_TBLE_HDR_DCD_MODE[] = "Duty Cycle Dependence";
// Mixed port is the case where one port reads an address while the other writes it. The port A and
// port B columns that follow concern a port that reads the address it is writing itself, so the
// three settings are independent.
inline constexpr char RDB_TBLE_HDR_MIXED_RDW_MODE[] = "Mixed Port Read During Write";
inline constexpr char RDB_TBLE_HDR_PORTA_RDW_MODE[] = "Port A Read During Write";
inline constexpr char RDB_TBLE_HDR_PORTB_RDW_MODE[] = "Port B Read During Write";
inline constexpr char RDB_RAM_BLKTYPE_AUTO[] = "Auto";
inline constexpr char RDB_RAM_LUTRAM_NAME[] = "LUT RAM";
inline constexpr char RDB_RAM_MODE_ROM[] = "ROM";
inline constexpr char RDB_RAM_MODE_SINGLE_PORT[] = "Single Port";
// In simple dual port mode one port writes and the other reads. In true dual port mode, the next
// text, both ports can do either, which is why the full port names matter in the table.
inline constexpr char RDB_RAM_MODE_SIMPLE_DUAL_PORT[] = "Simple Dual Port";
inline constexpr char RDB_RAM_MODE_TRUE_DUAL_PORT[] = "True Dual Port";
inline constexpr char RDB_RAM_CLOCK_MODE_SINGLE_CLOCK[] = "Single Clock";
inline constexpr char RDB_RAM_CLOCK_MODE_DUAL_CLOCK[] = "Dual Clocks";
// Goes between items and not after the last one, so three items take two separators: "A, B, C".
// Appending it after each item leaves a trailing comma in the cell.
inline constexpr char RDB_RAM_COMMA_SPACE[] = ", ";

// The pin-out file and the package pins.
inline constexpr char RDB_ALL_PACKAGE_PIN_TABLE_NAME[] = "All Package Pins";
inline constexpr char RDB_NONSOCKET_PIN_MAPPING_TABLE_NAME[] = "Non-Socket Pin Mapping";
inline constexpr char RDB_PIN_NAME_USAGE[] = "Pin Name/Usage";
inline constexpr char RDB_PIN_LOCATION[] = "Location";
inline constexpr char RDB_PIN_LOCATION_TYPE[] = "I/O Type";
inline constexpr char RDB_PIN_MIGRATION_LOCATION[] = "Migration Location";
inline constexpr char RDB_PIN_PAD_ID[] = "Pad Number";
// Shortened with a full stop, unlike "Direction" in the DQS and memory PHY tables. A search for
// the long header does not find this column.
inline constexpr char RDB_PIN_DIRECTION[] = "Dir.";
inline constexpr char RDB_PIN_IO_STANDARD[] = "I/O Standard";
inline constexpr char RDB_PIN_VOLTAGE[] = "Voltage";
inline constexpr char RDB_PIN_IO_BANK[] = "I/O Bank";
inline constexpr char RDB_PIN_USER_ASSIGNMENT[] = "User Assignment";
inline constexpr char RDB_PIN_BUS_HOLD[] = "Bus Hold";
inline constexpr char RDB_PIN_WEAK_PULL_UP[] = "Weak Pull Up";
inline constexpr char RDB_PIN_PACKAGE_DELAY[] = "Package Delay";
// User mode begins when configuration is complete. Before that a pin may behave differently from
// its row, so the notice has to stay with the table of directions.
inline constexpr char RDB_PIN_DIRECTIONS_IN_USER_MODE_NOTICE[] =
    "Pin directions are those of the configured device in user mode.";
inline constexpr char RDB_ROW_IO[] = "Row I/O";
inline constexpr char RDB_COLUMN_IO[] = "Column I/O";

// I/O banks and dual-purpose pins.
inline constexpr char RDB_IO_BANK_USAGE_TABLE_NAME[] = "I/O Bank Usage";
inline constexpr char RDB_BANK_ID[] = "I/O Bank";
inline constexpr char RDB_UNKNOWN_IOBANK[] = "Unknown";
// The voltage headers end in "Voltage", and the shorter RDB_TBLHDR_VCCIO and RDB_TBLHDR_VREF do
// not. VCCIO supplies the output drivers of a bank and VREF is the threshold for referenced
// inputs, so a bank can need both at different values.
inline constexpr char RDB_TBLHDR_VCCIO_VOLTAGE[] = "VCCIO Voltage";
inline constexpr char RDB_TBLHDR_VREF_VOLTAGE[] = "VREF Voltage";
inline constexpr char RDB_TBLHDR_VCCPD_VOLTAGE[] = "VCCPD Voltage";
inline constexpr char RDB_TBLHDR_VCCCLKIN_VOLTAGE[] = "VCC_CLKIN Voltage";
inline constexpr char RDB_DUAL_PURPOSE_PIN_TABLE_NAME[] = "Dual-Purpose and Dedicated Pins";
inline constexpr char RDB_TBLHDR_DUAL_PURPOSE_PIN_LOCATION[] = "Location";
inline constexpr char RDB_TBLHDR_DUAL_PURPOSE_PIN_NAME[] = "Pin Name";
inline constexpr char RDB_TBLHDR_DUAL_PURPOSE_RESERVED_TYPE[] = "Reserved As";
inline constexpr char RDB_TBLHDR_DUAL_PURPOSE_USER_SIGNAL_NAME[] = "User Signal Name";
inline constexpr char RDB_TBLHDR_DUAL_PURPOSE_PIN_TYPE[] = "Pin Type";
inline constexpr char RDB_DEDICATED_PROG_IO[] = "Dedicated programming pin";
inline constexpr char RDB_JTAG_IO[] = "JTAG pin";

// Pin tables.
inline constexpr char RDB_INPUT_PIN_TABLE_NAME[] = "Input Pins";
inline constexpr char RDB_OUTPUT_PIN_TABLE_NAME[] = "Output Pins";
// The title uses the short form "Bidir", as the direction word RDB_BIDIR_PIN does. A title derived
// from that word plus " Pins" therefore matches this one.
inline constexpr char RDB_BIDIR_PIN_TABLE_NAME[] = "Bidir Pins";
inline constexpr char RDB_PIN[] = "Pin";
inline constexpr char RDB_INPUT_PIN[] = "Input";
inline constexpr char RDB_OUTPUT_PIN[] = "Output";
inline constexpr char RDB_BIDIR_PIN[] = "Bidir";
inline constexpr char RDB_TBLHDR_PIN_NAME[] = "Name";
inline constexpr char RDB_TBLHDR_PIN_ID[] = "Pin #";
inline constexpr char RDB_TBLHDR_MIGRATION_PIN_ID[] = "Migration Pin #";
inline constexpr char RDB_TBLHDR_PIN_TYPE[] = "Pin Type";
// Same text as RDB_TBLHDR_PIN_TYPE, and both match the header of the dual-purpose table. What the
// type means depends on the table, so identify the panel before reading the column.
inline constexpr char RDB_TBLE_HDR_PIN_TYPE[] = "Pin Type";
inline constexpr char RDB_DEBUG_PIN_LOCATION[] = "Die Location";
// Splits the loads of an input: those that go through logic first and those that end directly in a
// register. A pin that feeds 3 functions and 2 registers shows 3 here and 2 in the next column.
inline constexpr char RDB_TBLHDR_COMBINATIONAL_FANOUT[] = "Combinational Fan-Out";
inline constexpr char RDB_TBLHDR_REGISTERED_FANOUT[] = "Registered Fan-Out";
inline constexpr char RDB_TBLHDR_INPUT_REG[] = "Input Register";
inline constexpr char RDB_TBLHDR_OUTPUT_REG[] = "Output Register";
inline constexpr char RDB_TBLHDR_OE_REG[] = "Output Enable Register";
inline constexpr char RDB_TBLHDR_POWERS_UP[] = "Power Up High";
inline constexpr char RDB_TBLHDR_SLEW_RATE[] = "Slew Rate";
// This header asks a yes or no question, while "Slew Rate" above heads a setting. Putting one
// column's value in the other gives a cell that cannot be read.
inline constexpr char RDB_TBLHDR_SLOW_SLEW_RATE[] = "Slow Slew Rate";
inline constexpr char RDB_TBLHDR_PCI_IO[] = "PCI I/O Enabled";
inline constexpr char RDB_TBLHDR_TURBO_BIT[] = "Turbo Bit";
inline constexpr char RDB_TBLHDR_IO_BYPASS_OUT[] = "Output Bypass";
inline constexpr char RDB_TBLHDR_OCT_IMPEDANCE_MATCHING[] = "Impedance Matching";
inline constexpr char RDB_TBLHDR_OUTPUT_ENABLE_SOURCE[] = "Output Enable Source";
inline constexpr char RDB_TBLHDR_OUTPUT_ENABLE_GROUP[] = "Output Enable Group";
inline constexpr char RDB_TBLHDR_LOCATION_ASSIGNED_BY[] = "Location Assigned By";
inline constexpr char RDB_TBLE_HDR_LOAD[] = "Load";
inline constexpr char RDB_PCI_COMPLIANT[] = "PCI Compliant";
inline constexpr char RDB_OPEN_DRAIN[] = "Open Drain";
inline constexpr char RDB_BUS_HOLD[] = "Bus Hold";
inline constexpr char RDB_WEAK_PULL_UP[] = "Weak Pull Up";
inline constexpr char RDB_IO_STANDARD[] = "I/O Standard";
inline constexpr char RDB_CURRENT_STRENGTH[] = "Current Strength";
inline constexpr char RDB_TERMINATION[] = "Termination";
// Input and output termination can be set apart on one pin, so a table that lists both needs two
// columns. "Termination" is the header for a single setting.
inline constexpr char RDB_INPUT_TERMINATION[] = "Input Termination";
inline constexpr char RDB_OUTPUT_TERMINATION[] = "Output Termination";
inline constexpr char RDB_TERMINATION_CONTROL_BLOCK[] = "Termination Control Block";
inline constexpr char RDB_OUTPUT_BUFFER_DUTY_CYCLE_CONTROL[] = "Output Duty Cycle Control";
inline constexpr char RDB_OUTPUT_BUFFER_DUTY_CYCLE_DELAY[] = "Output Duty Cycle Delay";

// Delay chains.
inline constexpr char RDB_DELAY_CHAIN_TABLE_NAME[] = "Delay Chain Summary";
inline constexpr char RDB_PAD_TO_CORE_FANOUT_TABLE_NAME[] = "Pad-to-Core Delay Chain Fan-Out";
// The slash shows that one column serves both the source pin and its fan-out, so rows of the two
// kinds follow each other. A reader of the table has to tell the kinds apart before using a name.
inline constexpr char RDB_SOURCE_NAME_SLASH_FANOUT[] = "Source Pin / Fan-Out";
inline constexpr char RDB_PAD_TO_CORE_INDEX[] = "Pad-to-Core Index";
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_PAD_TO_CORE_0[] = "Pad to Core 0";
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_PAD_TO_CORE_1[] = "Pad to Core 1";
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_PAD_TO_INPUT_REG[] = "Pad to Input Register";
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_CORE_TO_OUTPUT_REG[] = "Core to Output Register";
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_CE_TO_INPUT_REG[] = "Clock Enable to Input Register";
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_CE_TO_OUTPUT_REG[] = "Clock Enable to Output Register";
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_CE_TO_OE_REG[] = "Clock Enable to Output Enable Register";
// TCO is the usual term for the delay from clock to output, and TCOE the same for the output
// enable. The first is a prefix of the second, so a prefix search for "TCO" also finds the TCOE
// column.
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_TCO[] = "TCO";
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_TCOE[] = "TCOE";
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_FALLINGEDGE_OE[] = "Falling Edge Output Enable";
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_DQS_LOCAL_CLOCK[] = "DQS Bus";
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_NDQS_LOCAL_CLOCK[] = "DQSn Bus";
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_DQSOUT[] = "DQS Output";
// "T1" is also the start of "T10" and "T11" further down, with their variants. Find these columns
// by the full header, or a search for the first lands on a later one.
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_T1[] = "T1";
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_T2[] = "T2";
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_T3_0[] = "T3 0";
// The trailing digit is set off by a blank, so the header reads "T3 1" and not "T31". Code that
// builds such a header from parts must put in the same blank.
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_T3_1[] = "T3 1";
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_T4[] = "T4";
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_T7[] = "T7";
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_T8_0[] = "T8 0";
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_T8_1[] = "T8 1";
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_T9[] = "T9";
// The plain, termination and output enable variants share the leading "T9", and T10 repeats the
// pattern. Each is a separate column, so a value for the data path does not belong under the
// termination header.
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_T9_OCT[] = "T9 Termination";
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_T9_OE[] = "T9 Output Enable";
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_T10[] = "T10";
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_T10_OCT[] = "T10 Termination";
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_T10_OE[] = "T10 Output Enable";
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_T11[] = "T11";
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_T11_0[] = "T11 0";
inline constexpr char RDB_TBLE_HDR_DELAY_CHAIN_T11_1[] = "T11 1";

// I/O standards and I/O power.
inline constexpr char RDB_IO_STANDARD_TABLE_NAME[] = "I/O Standard Usage";
inline constexpr char RDB_TCO_LOAD_TABLE_NAME[] = "Default Output Pin Load";
inline constexpr char RDB_IOVCC_TABLE_NAME[] = "I/O Supply Usage";
inline constexpr char RDB_IOGND_TABLE_NAME[] = "I/O Ground Usage";
// A group row stands for supply pins taken together, whereas the usage tables above are about the
// supplies and grounds themselves. Summing both would count the same current twice.
inline constexpr char RDB_IOVCC_GROUP_TABLE_NAME[] = "I/O Supply Groups";
inline constexpr char RDB_IOGND_GROUP_TABLE_NAME[] = "I/O Ground Groups";
inline constexpr char RDB_DEDICATED_INPUTS_TABLE_NAME[] = "Dedicated Inputs";
inline constexpr char RDB_TBLHDR_IO_STANDARD[] = "I/O Standard";
inline constexpr char RDB_TBLHDR_VREF[] = "VREF";
inline constexpr char RDB_TBLHDR_VCCIO[] = "VCCIO";
inline constexpr char RDB_TBLHDR_DEDICATED_INPUT_PINS[] = "Dedicated Input Pins";
inline constexpr char RDB_TBLHDR_BANK1_PINS[] = "Pins in I/O Bank 1";
inline constexpr char RDB_TBLHDR_BANK2_PINS[] = "Pins in I/O Bank 2";
inline constexpr char RDB_TBLHDR_TOTAL[] = "Total";
inline constexpr char RDB_TBLHDR_IOVCC[] = "I/O Supply";
inline constexpr char RDB_TBLHDR_IOGND[] = "I/O Ground";
inline constexpr char RDB_TBLHDR_IO_PINS[] = "I/O Pins";
inline constexpr char RDB_TBLHDR_CURRENT[] = "Current";
inline constexpr char RDB_TBLHDR_VCCIO_CURRENT[] = "VCCIO Current";
inline constexpr char RDB_TBLHDR_GNDIO_CURRENT[] = "GNDIO Current";
inline constexpr char RDB_TBLE_HDR_TERMINATION_RESISTANCE[] = "Termination Resistance";
inline constexpr char RDB_VREFA[] = "VREFA";
inline constexpr char RDB_VREFB[] = "VREFB";

// I/O rules.
inline constexpr char RDB_IO_RULES_SUMMARY_TABLE_NAME[] = "I/O Rules Summary";
inline constexpr char RDB_IO_RULES_TABLE_NAME[] = "I/O Rules Details";
// Summary, details and matrix are three views of the same rules: totals, one rule at a time, and
// rules set against pins. A change in the rules that were checked has to reach all of them for the
// totals to agree.
inline constexpr char RDB_IO_RULES_MATRIX_TABLE_NAME[] = "I/O Rules Matrix";
inline constexpr char RDB_TBLHDR_IO_RULE_SUMMARY_STATISTIC[] = "I/O Rules Statistic";
// The name says COUNT but the header prints "Total", the same word as RDB_TOTAL. Look for this
// column by its constant and not by the word in its name.
inline constexpr char RDB_TBLHDR_IO_RULE_SUMMARY_COUNT[] = "Total";
inline constexpr char RDB_TBLHDR_IO_RULE_STATUS[] = "Status";
inline constexpr char RDB_TBLHDR_IO_RULE_ID[] = "ID";
inline constexpr char RDB_TBLHDR_IO_RULE_CATEGORY[] = "Category";
inline constexpr char RDB_TBLHDR_IO_RULE_DESCRIPTION[] = "Rule Description";
inline constexpr char RDB_TBLHDR_IO_RULE_SEVERITY[] = "Severity";
inline constexpr char RDB_TBLHDR_IO_RULE_INFORMATION[] = "Information";
inline constexpr char RDB_TBLHDR_IO_RULE_DEVICE[] = "Device";
inline constexpr char RDB_TBLHDR_IO_RULE_AREA[] = "Area";
inline constexpr char RDB_TBLHDR_IO_RULE_EXTRA_INFORMATION[] = "Extra Information";

// PLL summary: settings.
inline constexpr char RDB_PLL_SUMMARY_TABLE_NAME[] = "PLL Summary";
inline constexpr char RDB_PLL_AND_COUNTER_SUMMARY_TABLE_NAME[] = "PLL and Counter Summary";
inline constexpr char RDB_PLL_KJ_FRIENDLY_NAME[] = "Timing Name";
// Not a respelling of the name above: "Timing Name" and "Timing pin name" are different texts. A
// lookup with one constant misses a label written with the other.
inline constexpr char RDB_PLL_KJ_FRIENDLY_NAME_ALT[] = "Timing pin name";
inline constexpr char RDB_PLL_TYPE[] = "PLL type";
inline constexpr char RDB_PLL_MODE[] = "PLL mode";
inline constexpr char RDB_PLL_SCAN_CHAIN[] = "Scan chain";
inline constexpr char RDB_PLL_CLOCK_OFFSET[] = "Clock offset";
inline constexpr char RDB_PLL_LOCATION[] = "PLL location";
inline constexpr char RDB_FEEDBACK_SRC[] = "Feedback source";
inline constexpr char RDB_COMPENSATE_MODE[] = "Compensated clock";
inline constexpr char RDB_COMPENSATED_INPUTS[] = "Compensated pins";
inline constexpr char RDB_SWITCHOVER_TYPE[] = "Switchover type";
inline constexpr char RDB_SWITCHOVER_LOSSCLK[] = "Switchover on loss of clock";
inline constexpr char RDB_SWITCHOVER_COUNTER[] = "Switchover counter";
inline constexpr char RDB_SELF_RESET_ON_GATED_LOSS_LOCK[] = "Self reset on loss of gated lock";
inline constexpr char RDB_GATE_LOCK_COUNTER[] = "Gate lock counter";
inline constexpr char RDB_PRIME_CLK[] = "Primary clock";
inline constexpr char RDB_INPUT_FREQ0[] = "Input frequency 0";
inline constexpr char RDB_INPUT_FREQ1[] = "Input frequency 1";
// The PFD compares clocks after the N divider, and the VCO runs at M times that rate. From a 50
// MHz input with N = 2 and M = 32, the PFD frequency is 25 MHz and the VCO frequency 25 x 32 = 800
// MHz. Nominal means that jitter and spread are left out.
inline constexpr char RDB_PFD_FREQ[] = "Nominal PFD frequency";
inline constexpr char RDB_VCO_FREQ[] = "Nominal VCO frequency";
// Divides the VCO frequency before the output counters: 800 MHz with a post scale of 2 gives them
// 400 MHz. Leaving it out when checking an output frequency gives a result that is twice too high.
inline constexpr char RDB_VCO_POST_SCALE[] = "VCO post scale";
inline constexpr char RDB_VCO_FREQUENCY_CONTROL[] = "VCO frequency control";
inline constexpr char RDB_VCO_PHASE_SHIFT_STEP[] = "VCO phase shift step";
inline constexpr char RDB_VCO_MULTIPLY[] = "VCO multiply";
inline constexpr char RDB_VCO_DIVIDE[] = "VCO divide";
inline constexpr char RDB_DPA_MULTIPLY[] = "DPA multiply";
inline constexpr char RDB_DPA_DIVIDE[] = "DPA divide";
inline constexpr char RDB_DPA_DIVIDER_COUNTER[] = "DPA divider counter";
// Both lock limits are frequencies, and together they bound the input range in which the PLL can
// lock with its present counters. New M or N values move the limits.
inline constexpr char RDB_PLL_MIN_LOCK[] = "Lowest lock frequency";
inline constexpr char RDB_PLL_MAX_LOCK[] = "Highest lock frequency";
inline constexpr char RDB_M_VCO_TAP[] = "M VCO tap";
inline constexpr char RDB_M_INITIAL[] = "M initial";
inline constexpr char RDB_M_COUNTER[] = "M value";
inline constexpr char RDB_N_COUNTER[] = "N value";
inline constexpr char RDB_M_DELAY[] = "M counter delay";
inline constexpr char RDB_N_DELAY[] = "N counter delay";
inline constexpr char RDB_M2_COUNTER[] = "M2 value";
inline constexpr char RDB_N2_COUNTER[] = "N2 value";
inline constexpr char RDB_SS_COUNTER[] = "Spread spectrum counter";
// Down spread lowers the frequency and does not raise it: 0.5% on 400 MHz sweeps between 398 and
// 400 MHz. The spread frequency in the next row is how often the sweep repeats, not its width.
inline constexpr char RDB_DWNSPREAD[] = "Down spread";
inline constexpr char RDB_SPREAD_FREQ[] = "Spread frequency";
inline constexpr char RDB_PUMP_CURRENT[] = "Charge pump current";
inline constexpr char RDB_FILT_R[] = "Loop filter resistance";
inline constexpr char RDB_FILT_C[] = "Loop filter capacitance";
// Means the frequency of the zero of the loop filter, not a frequency of 0 Hz. The name carries
// TAU, which usually stands for a time, but the label promises a frequency, and so does the pole
// row below.
inline constexpr char RDB_TAU_ZERO[] = "Zero frequency";
inline constexpr char RDB_TAU_POLE[] = "Pole frequency";
inline constexpr char RDB_BANDWIDTH[] = "Bandwidth";
inline constexpr char RDB_BANDWIDTH_TYPE[] = "Bandwidth type";
inline constexpr char RDB_PLL_ENABLE0_COUNTER[] = "Enable 0 counter";
inline constexpr char RDB_PLL_ENABLE1_COUNTER[] = "Enable 1 counter";
inline constexpr char RDB_REAL_TIME_RECONFIGURE[] = "Real-time reconfigurable";
inline constexpr char RDB_SCAN_CHAIN_MIF_FILE[] = "Scan chain initialization file";
inline constexpr char RDB_PRESERVE_PLL_COUNTER_ORDER[] = "Preserve counter order";
// The source rows name the signal that drives a clock input, and the type rows below tell how it
// arrives there. An input that is not connected needs a text in both.
inline constexpr char RDB_PLL_INCLK0_SOURCE[] = "Clock input 0 signal";
inline constexpr char RDB_PLL_INCLK1_SOURCE[] = "Clock input 1 signal";
inline constexpr char RDB_PLL_INCLK0_SOURCE_TYPE[] = "Clock input 0 signal type";
inline constexpr char RDB_PLL_INCLK1_SOURCE_TYPE[] = "Clock input 1 signal type";
inline constexpr char RDB_TBLE_HDR_SRC_PLL[] = "Source PLL";
inline constexpr char RDB_TBLE_HDR_SRC_PLL_PATH[] = "Path from source PLL";
inline constexpr char RDB_TBLE_HDR_DEST_PLL[] = "Destination PLL";
inline constexpr char RDB_TBLE_HDR_DEST_PLL_PATH[] = "Path to destination PLL";

// PLL summary: values.
inline constexpr char RDB_NORMAL_MODE[] = "Normal";
inline constexpr char RDB_NO_COMPENSATION[] = "No compensation";
inline constexpr char RDB_EXTERNAL_FEEDBACK_MODE[] = "External feedback";
inline constexpr char RDB_ZERO_DELAY_BUFFER_MODE[] = "Zero delay buffer";
inline constexpr char RDB_SOURCE_SYNCHRONOUS_MODE[] = "Source synchronous";
// The word "None", not the marker RDB_NONE, which is two hyphens. Here it is a real setting, a PLL
// without a scan chain, so code that skips empty cells by RDB_NONE still sees it.
inline constexpr char RDB_PLL_SCAN_NONE[] = "None";
inline constexpr char RDB_PLL_SCAN_LONG[] = "Long";
// "Unused" qualifies the chain and does not replace its length, so a long chain that is not used
// stays distinct from no chain at all. A test for "Long" by prefix accepts both forms.
inline constexpr char RDB_PLL_SCAN_LONG_UNUSED[] = "Long (unused)";
inline constexpr char RDB_PLL_SCAN_SHORT[] = "Short";
inline constexpr char RDB_PLL_SCAN_SHORT_UNUSED[] = "Short (unused)";
inline constexpr char RDB_PLL_NEVER_LOCKED[] = "Never locked";
inline constexpr char RDB_PLL_INCLK0[] = "inclk0";
inline constexpr char RDB_PLL_INCLK1[] = "inclk1";
// The clock outputs print "clock" with a digit although the names say CLK. "extclock0" below
// contains "clock0", so a substring search for an internal output also finds the external one.
inline constexpr char RDB_PLL_CLK0[] = "clock0";
inline constexpr char RDB_PLL_CLK1[] = "clock1";
inline constexpr char RDB_PLL_CLK2[] = "clock2";
inline constexpr char RDB_PLL_CLK3[] = "clock3";
inline constexpr char RDB_PLL_CLK4[] = "clock4";
inline constexpr char RDB_PLL_CLK5[] = "clock5";
inline constexpr char RDB_PLL_EXTCLK0[] = "extclock0";
inline constexpr char RDB_PLL_EXTCLK1[] = "extclock1";
inline constexpr char RDB_PLL_EXTCLK2[] = "extclock2";
inline constexpr char RDB_PLL_EXTCLK3[] = "extclock3";
// Also the first word of "Dedicated pin" and "Dedicated cascaded PLL", which say more about the
// source. Test the longer texts first or compare the whole cell.
inline constexpr char RDB_DEDICATED[] = "Dedicated";
inline constexpr char RDB_NON_DEDICATED[] = "Non-dedicated";
inline constexpr char RDB_DEDICATED_PIN[] = "Dedicated pin";
inline constexpr char RDB_DEDICATED_CASCADED_PLL[] = "Dedicated cascaded PLL";

// PLL usage.
inline constexpr char RDB_PLL_USAGE_TABLE_NAME[] = "PLL Usage";
inline constexpr char RDB_PHASE_SHIFT_STEP[] = "Phase Shift Step";
inline constexpr char RDB_MODULO[] = "Counter Value";
// The two figures are the counter's high and low cycles, and they add up to the counter value. A
// value of 10 can be 5 / 5, while 5 must be uneven, 3 / 2.
inline constexpr char RDB_HIGH_LOW[] = "High / Low";
inline constexpr char RDB_COUNTER_CASCADE_IN[] = "Cascade Input";
inline constexpr char RDB_USE_EVEN_COUNTER_MODE[] = "Even Counter Mode";
inline constexpr char RDB_USE_EVEN_COUNTER_VALUE[] = "Even Counter Value";
// A bypassed counter passes its input through, which is division by 1, so its high and low counts
// have no effect.
inline constexpr char RDB_PLL_BYPASS[] = "Bypass";
// An odd value cannot be split into equal whole counts. For a value of 5 the split is 3 / 2, and
// odd mode moves one edge by half a cycle to give 2.5 and 2.5, a duty cycle of 50%.
inline constexpr char RDB_PLL_ODD[] = "Odd";
inline constexpr char RDB_PLL_EVEN[] = "Even";

// LVDS channels.
inline constexpr char RDB_LVDS_RX_TABLE_NAME[] = "Differential I/O Receivers";
inline constexpr char RDB_LVDS_RX_DPA_TABLE_NAME[] = "Dynamic Phase Alignment Receivers";
inline constexpr char RDB_LVDS_TX_TABLE_NAME[] = "Differential I/O Transmitters";
inline constexpr char RDB_LVDS_RX_PKG_SKEW_COMPENSATION_TABLE_NAME[] = "Receiver Package Skew Compensation";
inline constexpr char RDB_LVDS_TX_PKG_SKEW_COMPENSATION_TABLE_NAME[] = "Transmitter Package Skew Compensation";
inline constexpr char RDB_LVDS_CLOCK0[] = "Serial Clock";
inline constexpr char RDB_LVDS_ENABLE0[] = "Load Enable 0";
inline constexpr char RDB_LVDS_ENABLE1[] = "Load Enable 1";
inline constexpr char RDB_LVDS_DATA_RATE[] = "Data Rate";
inline constexpr char RDB_LVDS_DATA_WIDTH[] = "Data Width";
inline constexpr char RDB_LVDS_PLL[] = "PLL";
inline constexpr char RDB_LVDS_POSITIVE_PIN[] = "Positive Pin";
// Bit slip moves the boundary of the parallel word by one bit at a time until the words line up.
// It changes where a word starts and not the sampling phase, which is the task of the phase
// alignment.
inline constexpr char RDB_LVDS_DPA_BITSLIP[] = "Bit Slip";
inline constexpr char RDB_LVDS_DPA_CORECLK[] = "Core Clock";
inline constexpr char RDB_LVDS_DPA_DPLL_RST[] = "DPLL Reset";
inline constexpr char RDB_LVDS_DPA_FIFO_MODE[] = "FIFO Mode";
inline constexpr char RDB_LVDS_DPA_RST[] = "Reset";
// This is trace length to add on the board, expressed as a delay, so that channels with short
// package traces arrive with the others. If the package delays are 50 ps and 80 ps, the first
// channel needs 30 ps more.
inline constexpr char RDB_LVDS_RECOMMENDED_TRACE_DELAY_ADDITION[] = "Recommended Trace Delay Addition";
inline constexpr char RDB_LVDS_ESTIMATED_SAMPLING_WINDOW_REDUCTION[] = "Estimated Sampling Window Reduction";
inline constexpr char RDB_LVDS_ESTIMATED_TCCS_REDUCTION[] = "Estimated Channel-to-Channel Skew Reduction";
// A whole sentence and not a cell word. It stands in for figures that cannot be worked out, so
// code that reads the table as numbers has to expect it.
inline constexpr char RDB_LVDS_PIN_DELAY_IS_NOT_AVAILABLE[] = "Package trace delays are not available for this device.";
// The factor is the number of serial bits for one parallel word. At 840 Mbps and a factor of 7 the
// parallel side runs at 840 / 7 = 120 MHz. The receiver uses the text below, which contains this
// one if case is ignored.
inline constexpr char RDB_SERIALIZATION_FACTOR[] = "Serialization Factor";
inline constexpr char RDB_DESERIALIZATION_FACTOR[] = "Deserialization Factor";

// DLLs.
inline constexpr char RDB_DLL_SUMMARY_TABLE_NAME[] = "DLL Summary";
inline constexpr char RDB_TBLHDR_DLL[] = "DLL";
inline constexpr char RDB_TBLHDR_DLL_LOCATION[] = "Location";
inline constexpr char RDB_TBLHDR_DLL_INPUT_FREQUENCY[] = "Input Frequency";
// A phase shift is relative to the input frequency in the column before it: 90 degrees at 200 MHz
// is a quarter of 5000 ps, or 1250 ps. The same angle at another frequency is another delay, so
// read both columns.
inline constexpr char RDB_TBLHDR_DLL_PHASE_SHIFT[] = "Phase Shift";
inline constexpr char RDB_TBLHDR_DLL_JITTER_REDUCTION[] = "Jitter Reduction";
inline constexpr char RDB_TBLHDR_DLL_CYCLES_NEEDED_TO_LOCK[] = "Cycles Needed to Lock";
inline constexpr char RDB_TBLHDR_DLL_DELAY_BUFFER_MODE[] = "Delay Buffer Mode";
// The number of stages the DLL's delay is divided into. If 12 stages span one clock period, one
// stage shifts by 360 / 12 = 30 degrees, so fewer stages give coarser steps.
inline constexpr char RDB_TBLHDR_DLL_DELAY_CHAIN_LENGTH[] = "Delay Chain Length";
inline constexpr char RDB_TBLHDR_DLL_DELAYCTRLOUT_MODE[] = "Delay Control Output Mode";
inline constexpr char RDB_TBLHDR_DLL_OFFSETCTRLOUT_MODE[] = "Offset Control Output Mode";
inline constexpr char RDB_TBLHDR_DLL_STATIC_OFFSET[] = "Static Offset";
inline constexpr char RDB_TBLHDR_DLL_OFFSET_CTRL0[] = "Offset Control 0";
inline constexpr char RDB_TBLHDR_DLL_OFFSET_CTRL1[] = "Offset Control 1";
inline constexpr char RDB_TBLHDR_DLL_OFFSET_CTRL_LOCATION[] = "Offset Control Location";
inline constexpr char RDB_TBLHDR_DLL_OFFSET_CTRL_STATIC_OFFSET[] = "Offset Control Static Offset";
inline constexpr char RDB_TBLHDR_DLL_OFFSET_CTRL_USE_OFFSET[] = "Offset Control Uses Offset";
// This text and the next name the two ends of a trade: a loop that filters more has less jitter
// but needs more cycles to lock.
inline constexpr char RDB_DLL_LOW_JITTER[] = "Low jitter";
inline constexpr char RDB_DLL_FAST_LOCK[] = "Fast lock";

// DQS and DQ pins.
inline constexpr char RDB_DQS_SUMMARY_TABLE_NAME[] = "DQS Summary";
inline constexpr char RDB_DQ_SUMMARY_TABLE_NAME[] = "DQ Summary";
inline constexpr char RDB_TBLHDR_DQS[] = "DQS";
// The complement of DQS in a differential strobe. The two headers differ by one trailing letter,
// so a prefix match for "DQS" returns either column, and "DQS Bus" as well.
inline constexpr char RDB_TBLHDR_DQSN[] = "DQSn";
inline constexpr char RDB_TBLHDR_DQS_NAME[] = "Name";
inline constexpr char RDB_TBLHDR_DQS_TYPE[] = "Type";
inline constexpr char RDB_TBLHDR_DQS_BUS[] = "DQS Bus";
inline constexpr char RDB_TBLHDR_DQS_DIRECTION[] = "Direction";
inline constexpr char RDB_TBLHDR_DQS_LOCATION[] = "Location";
// X, Y and Z have the same one-letter texts in the memory PHY table. A search for so short a
// header must compare the whole cell, or nearly any word with that letter matches.
inline constexpr char RDB_TBLHDR_DQS_X_LOCATION[] = "X";
inline constexpr char RDB_TBLHDR_DQS_Y_LOCATION[] = "Y";
inline constexpr char RDB_TBLHDR_DQS_Z_LOCATION[] = "Z";
inline constexpr char RDB_TBLHDR_DQS_IO_BANK[] = "I/O Bank";
// The edge is the side of the die, while the bank in the column before is a group of pins on one
// supply. One edge can hold several banks, so the edge cannot replace the bank.
inline constexpr char RDB_TBLHDR_DQS_IO_EDGE[] = "I/O Edge";
inline constexpr char RDB_TBLHDR_DQS_IO_STANDARD[] = "I/O Standard";
inline constexpr char RDB_TBLHDR_DQS_INPUT_FREQUENCY[] = "Input Frequency";
inline constexpr char RDB_TBLHDR_DQS_DLL[] = "DLL";
inline constexpr char RDB_TBLHDR_DQS_DLL_PHASE_SHIFT[] = "DLL Phase Shift";
inline constexpr char RDB_TBLHDR_DQS_DLL_OFFSET_CTRL[] = "DLL Offset Control";
// The static shift is a fixed setting, unlike the shift from the DLL, which follows the clock
// period. The columns are kept apart because a fixed delay is a different angle at another
// frequency.
inline constexpr char RDB_TBLHDR_DQS_STATIC_PHASE_SHIFT[] = "Static Phase Shift";
inline constexpr char RDB_TBLHDR_DQS_DELAY_BUFFER_MODE[] = "Delay Buffer Mode";
inline constexpr char RDB_TBLHDR_DQS_DELAY_CHAIN_LENGTH[] = "Delay Chain Length";
inline constexpr char RDB_TBLHDR_DQS_CTRL_LATCH_ENABLE[] = "Control Latches";
inline constexpr char RDB_TBLHDR_DQS_EDGE_DETECT_ENABLE[] = "Edge Detection";
inline constexpr char RDB_TBLHDR_DQS_OFFSET_CTRL_ENABLE[] = "Offset Control";
inline constexpr char RDB_TBLHDR_DQS_GATED_DQS[] = "Gated DQS";

// Clock delay control.
inline constexpr char RDB_CLK_DELAY_CTRL_TABLE_NAME[] = "Clock Delay Control Summary";
inline constexpr char RDB_TBLHDR_CLK_DELAY_CTRL_SOURCE_IO[] = "Source I/O";
inline constexpr char RDB_TBLHDR_CLK_DELAY_CTRL_LOCATION[] = "Location";
inline constexpr char RDB_TBLHDR_CLK_DELAY_CTRL_DELAY_CHAIN_MODE[] = "Delay Chain Mode";
// Mode and setting belong together: the setting is a value whose effect depends on the mode in the
// column before, so a setting without its mode says little.
inline constexpr char RDB_TBLHDR_CLK_DELAY_CTRL_DELAY_CHAIN_SETTING[] = "Delay Chain Setting";

// Memory interface PHY.
inline constexpr char RDB_TABLE_KORMEMPHY_SUMMARY[] = "Memory PHY Summary";
inline constexpr char RDB_TBLHDR_KORMEMPHY_IO_PAD_NAME[] = "Name";
inline constexpr char RDB_TBLHDR_KORMEMPHY_IO_PAD_DIR[] = "Direction";
inline constexpr char RDB_TBLHDR_KORMEMPHY_IO_PAD_LOCATION[] = "Location";
inline constexpr char RDB_TBLHDR_KORMEMPHY_LOCATION_X[] = "X";
inline constexpr char RDB_TBLHDR_KORMEMPHY_LOCATION_Y[] = "Y";
inline constexpr char RDB_TBLHDR_KORMEMPHY_LOCATION_Z[] = "Z";
inline constexpr char RDB_TBLHDR_KORMEMPHY_IO_BANK[] = "I/O Bank";
// The cells of this column take the four words Top, Bottom, Left and Right at the end of this
// group. The DQS table calls the same kind of column "I/O Edge", so a lookup has to use the header
// of its own table.
inline constexpr char RDB_TBLHDR_KORMEMPHY_IO_SIDE[] = "I/O Side";
inline constexpr char RDB_TBLHDR_KORMEMPHY_IO_STANDARD[] = "I/O Standard";
inline constexpr char RDB_TBLHDR_KORMEMPHY_CURRENT_STRENGTH[] = "Current Strength";
inline constexpr char RDB_TBLHDR_KORMEMPHY_OCT[] = "On-Chip Termination";
inline constexpr char RDB_TBLHDR_KORMEMPHY_DQ_TYPE[] = "Type";
inline constexpr char RDB_TBLHDR_KORMEMPHY_DQ_GROUP_VALUE[] = "DQ Group";
inline constexpr char RDB_TBLHDR_KORMEMPHY_DELAY_CHAIN[] = "Delay Chain";
inline constexpr char RDB_TBLHDR_KORMEMPHY_DQS_DELAY[] = "DQS Delay";
inline constexpr char RDB_TBLHDR_KORMEMPHY_FREQUENCY[] = "Frequency";
// Paired with the frequency in use, this shows the headroom: 300 MHz against a maximum of 400 MHz
// leaves 100 MHz. A frequency above the maximum means the interface is out of range.
inline constexpr char RDB_TBLHDR_KORMEMPHY_MAX_FREQUENCY[] = "Maximum Frequency";
inline constexpr char RDB_VALUE_KORMEMPHY_CLOCK_TYPE[] = "Clock";
inline constexpr char RDB_VALUE_KORMEMPHY_DQS_TYPE[] = "DQS";
inline constexpr char RDB_VALUE_KORMEMPHY_DQ_TYPE[] = "DQ";
inline constexpr char RDB_VALUE_KORMEMPHY_IO_SIDE_TOP[] = "Top";
inline constexpr char RDB_VALUE_KORMEMPHY_IO_SIDE_BOTTOM[] = "Bottom";
inline constexpr char RDB_VALUE_KORMEMPHY_IO_SIDE_LEFT[] = "Left";
inline constexpr char RDB_VALUE_KORMEMPHY_IO_SIDE_RIGHT[] = "Right";

// Transceivers: titles.
inline constexpr char RDB_CDR_RX_SUMMARY_TABLE_NAME[] = "Transceiver Receiver Summary";
inline constexpr char RDB_CDR_TX_SUMMARY_TABLE_NAME[] = "Transceiver Transmitter Summary";
inline constexpr char RDB_CDR_RX_TABLE_NAME[] = "Transceiver Receiver Channels";
inline constexpr char RDB_CDR_TX_TABLE_NAME[] = "Transceiver Transmitter Channels";
// The shorter title is the end of "Transceiver Receiver Channels" above, and the transmitter
// titles follow the same pattern. Search for a panel by its whole title, since a suffix or
// substring test accepts both.
inline constexpr char RDB_HV_CDR_RX_TABLE_NAME[] = "Receiver Channels";
inline constexpr char RDB_HV_CDR_TX_TABLE_NAME[] = "Transmitter Channels";
inline constexpr char RDB_HV_JWB_CMU_PLL_TABLE_NAME[] = "Transmitter PLLs";
inline constexpr char RDB_JWB_CMU_PLL_TABLE_NAME[] = "Transceiver Transmitter PLLs";
inline constexpr char RDB_JWB_CMU_CLOCK_DIVIDER_TABLE_NAME[] = "Transceiver Clock Dividers";
inline constexpr char RDB_JWB_MERGING_TABLE_NAME[] = "Merged Transceiver Blocks";
// The name reads like a column header, but the text is worded as a panel title, as is the skew
// table below. Use the text to decide where it belongs.
inline constexpr char RDB_TBLE_HDR_CORE_CLOCK_SUMMARY[] = "Transceiver Core Clock Summary";
inline constexpr char RDB_TBLE_HDR_PLL_TO_TX_SKEW_TABLE[] = "PLL to Transmitter Channel Skew";
inline constexpr char RDB_HSSI_RECONFIG_TABLE_NAME[] = "Transceiver Reconfiguration";

// Transceivers: channels.
inline constexpr char RDB_HSSI_RECONFIG_CELL[] = "Reconfiguration Controller";
inline constexpr char RDB_HSSI_RECONFIG_INTERFACE[] = "Logical Interface";
inline constexpr char RDB_HSSI_RECONFIG_INTERFACE_COMPONENT[] = "Component";
inline constexpr char RDB_HSSI_RECONFIG_INTERFACE_NAME[] = "Instance Name";
inline constexpr char RDB_HSSI_RECONFIG_INTERFACE_TYPE[] = "Type";
inline constexpr char RDB_JWB_RX_LOC[] = "Receiver Location";
inline constexpr char RDB_JWB_TX_LOC[] = "Transmitter Location";
inline constexpr char RDB_JWB_TX_PIN_ASSIGNMENT[] = "Transmitter Pin";
inline constexpr char RDB_TBLE_HDR_RECEIVER_CHANNEL_LOCATION[] = "Receiver Channel Location";
inline constexpr char RDB_TBLE_HDR_TRANSMITTER_CHANNEL_LOCATION[] = "Transmitter Channel Location";
inline constexpr char RDB_TBLE_HDR_CHANNEL_NUMBER[] = "Channel Number";
inline constexpr char RDB_TBLE_HDR_CHANNEL_WIDTH[] = "Channel Width";
// Bonded channels share a clock so that their data leaves together, which keeps the skew between
// them small. Such channels cannot be moved or merged one by one.
inline constexpr char RDB_TBLE_HDR_CHANNEL_BONDING[] = "Channel Bonding";
inline constexpr char RDB_TBLE_HDR_DATARATE[] = "Data Rate";
inline constexpr char RDB_TBLE_HDR_PROTOCOL_HINT[] = "Protocol";
inline constexpr char RDB_TBLE_HDR_TRANSMIT_PROTOCOL[] = "Transmit Protocol";
inline constexpr char RDB_TBLE_HDR_SYNCH_MODE[] = "Synchronization Mode";
inline constexpr char RDB_TBLE_HDR_ALIGN_PATTERN[] = "Alignment Pattern";
// The three counts steer the synchronization together. With 3 patterns to gain it, 4 errors to
// lose it and 4 good words to cancel an error, the third pattern gives lock, and 4 good words
// after 2 errors bring the error count back to 1.
inline constexpr char RDB_TBLE_HDR_ALIGN_LOSS_SYNC_ERROR_NUM[] = "Errors That Lose Synchronization";
inline constexpr char RDB_TBLE_HDR_NUM_ALIGN_CONS_GOOD_DATA[] = "Good Words That Cancel an Error";
inline constexpr char RDB_TBLE_HDR_NUM_ALIGN_CONS_PAT[] = "Patterns That Gain Synchronization";
// Reversal changes the order of the bits and inversion, the next column, changes their values:
// 0001 becomes 1000 by the first and 1110 by the second. The two can be on together, so the cells
// are independent.
inline constexpr char RDB_TBLE_HDR_BIT_REVERSAL[] = "Bit Reversal";
inline constexpr char RDB_TBLE_HDR_POLARITY_INVERSION[] = "Polarity Inversion";
inline constexpr char RDB_TBLE_HDR_SYMBOL_SWAP[] = "Symbol Swap";
// The longest run of equal bits that is allowed or checked. In 0111110 the run of ones is 5;
// longer runs leave the clock recovery without edges to follow.
inline constexpr char RDB_TBLE_HDR_RUN_LENGTH[] = "Run Length";
inline constexpr char RDB_TBLE_HDR_RATE_MATCH_FIFO_MODE[] = "Rate Match FIFO Mode";
inline constexpr char RDB_TBLE_WORD_ALIGNER_MODE[] = "Word Aligner Mode";
inline constexpr char RDB_TBLE_BYTE_ORDERING_MODE[] = "Byte Ordering Mode";
// 8B/10B sends 10 line bits for 8 data bits, so 2500 Mbps on the line carries 2000 Mbps of data.
// This header is for the mode, and the next text reads as a yes or no question.
inline constexpr char RDB_TBLE_8B_10B_MODE[] = "8B/10B Mode";
inline constexpr char RDB_USE_8B_10B_MODE[] = "Uses 8B/10B Coding";

// Transceivers: analog settings.
inline constexpr char RDB_TBLE_HDR_AC_DC_COUPLING[] = "Coupling";
inline constexpr char RDB_TBLE_HDR_COMMON_MODE[] = "Common Mode Voltage";
inline constexpr char RDB_TBLE_HDR_CALIBRATION_MODE[] = "Calibration Mode";
inline constexpr char RDB_TBLE_HDR_ADAPTIVE_EQUALIZATION_MODE[] = "Adaptive Equalization Mode";
inline constexpr char RDB_TBLE_HDR_EQUALIZER_CTRL[] = "Equalizer Control";
inline constexpr char RDB_TBLE_HDR_EQUALIZER_DC_GAIN[] = "Equalizer DC Gain";
inline constexpr char RDB_TBLE_HDR_EQUALIZER_MAX_GRADIENT[] = "Equalizer Maximum Gradient";
inline constexpr char RDB_TBLE_HDR_ON_CHIP_EQUALIZER[] = "On-Chip Equalizer";
// The header for the resistance texts at the end of the file. Those cells can also hold "Depends
// on external termination", so a reader must not expect a number in this column.
inline constexpr char RDB_TBLE_HDR_ON_CHIP_TERMINATION_RESISTANCE[] = "On-Chip Termination Resistance";
inline constexpr char RDB_TBLE_HDR_OUTPUT_BUFFER_DIFFERENTIAL_VOLTAGE[] = "Differential Output Voltage";
inline constexpr char RDB_TBLE_HDR_OUTPUT_BUFFER_PRE_EMPHASIS[] = "Output Pre-Emphasis";
// The taps are weights for neighboring bits: the pre-tap acts on the bit before the main one, and
// the first and second post-taps on the bits after it. Swapping these columns describes a
// different output waveform.
inline constexpr char RDB_TBLE_HDR_PREEMPHASIS_PRETAP[] = "Pre-Emphasis Pre-Tap";
inline constexpr char RDB_TBLE_HDR_PREEMPHASIS_TAP1[] = "Pre-Emphasis First Post-Tap";
inline constexpr char RDB_TBLE_HDR_PREEMPHASIS_TAP2[] = "Pre-Emphasis Second Post-Tap";
inline constexpr char RDB_TBLE_HDR_SIGNAL_LOSS_THRESHOLD[] = "Signal Loss Threshold";

// Transceivers: clocks.
inline constexpr char RDB_JWB_RX_PLL_NAME[] = "Receiver PLL";
inline constexpr char RDB_JWB_TX_PLL_PFD_FEEDBACK_SOURCE[] = "PFD Feedback Source";
inline constexpr char RDB_RX_PLL_BANDWIDTH_SETTING[] = "Receiver PLL Bandwidth";
inline constexpr char RDB_RX_PLL_MULTIPLIER[] = "Receiver PLL Multiplier";
inline constexpr char RDB_RX_PLL_PREDIVIDER[] = "Receiver PLL Pre-Divider";
inline constexpr char RDB_TBLE_HDR_PLL_TYPE[] = "PLL Type";
inline constexpr char RDB_TBLE_HDR_CMU_LOCATION[] = "Clock Multiplier Location";
// A period and not a frequency, unlike most clock columns in this group: 6.4 ns here corresponds
// to 156.25 MHz. Convert before comparing it with the frequency columns.
inline constexpr char RDB_TBLE_HDR_INCLK_PERIOD[] = "Input Clock Period";
// The output follows from input x multiply / divide: 156.25 MHz with 20 and 1 gives 3125 MHz. A
// divide value of 0 has no meaning, so the factors should be read as whole numbers from 1 up.
inline constexpr char RDB_TBLE_HDR_MULTIPLY_BY[] = "Multiply By";
inline constexpr char RDB_TBLE_HDR_DIVIDE_BY[] = "Divide By";
inline constexpr char RDB_TBLE_HDR_VCO_RANGE[] = "VCO Range";
inline constexpr char RDB_TBLE_HDR_OUTPUT_CLK_FREQUENCY[] = "Output Clock Frequency";
// Parts per million of the reference clock: 100 PPM of 156.25 MHz is 15625 Hz. The recovered clock
// counts as locked to the reference while the difference stays within this threshold.
inline constexpr char RDB_TBLE_HDR_PPM_SELECTION[] = "PPM Threshold";
inline constexpr char RDB_TBLE_HDR_REFCLK_DIVIDER_USED[] = "Reference Clock Divider Used";
inline constexpr char RDB_TBLE_HDR_SELECT_NEIGHBOR_PCLK[] = "Uses Neighbor's Parallel Clock";
inline constexpr char RDB_TBLE_HDR_CORE_CLOCK_FREQ[] = "Core Clock Frequency";
inline constexpr char RDB_TBLE_HDR_CORE_CLOCK_SOURCE[] = "Core Clock Source";
inline constexpr char RDB_TBLE_HDR_CORECLK_OUT_FREQUENCY[] = "Core Clock Output Frequency";
inline constexpr char RDB_TBLE_HDR_CORECLK_OUT_POST_DIVIDER[] = "Core Clock Output Post-Divider";
inline constexpr char RDB_TBLE_HDR_DIGITAL_REFCLK_OUT_FREQUENCY[] = "Digital Reference Clock Frequency";
inline constexpr char RDB_TBLE_HDR_DIGITAL_REFCLK_POST_DIVIDER[] = "Digital Reference Clock Post-Divider";
inline constexpr char RDB_TBLE_HDR_CRU_CLK_FREQ[] = "Clock Recovery Reference Frequency";
inline constexpr char RDB_TBLE_HDR_CRU_MULTIPLICATION_FACTOR[] = "Clock Recovery Multiplication Factor";
inline constexpr char RDB_TBLE_HDR_CRU_DIVISION_FACTOR[] = "Clock Recovery Division Factor";
// The pre-division is applied to the reference clock before the multiplication, so it lowers the
// comparison frequency, while the division factor above is a separate step. Merging both into one
// column would lose how the rate is reached.
inline constexpr char RDB_TBLE_HDR_CRU_PRE_DIVISION_FACTOR[] = "Clock Recovery Pre-Division Factor";

// Transceivers: values.
inline constexpr char RDB_MEGABITS_PER_SECOND[] = "Mbps";
// The number and the unit are one text, so the cell is a label and not a value to calculate with.
// Arithmetic on the resistance needs the setting it was made from.
inline constexpr char RDB_100_OHMS[] = "100 Ohms";
inline constexpr char RDB_120_OHMS[] = "120 Ohms";
inline constexpr char RDB_150_OHMS[] = "150 Ohms";
inline constexpr char RDB_AC_COUPLING[] = "AC";
inline constexpr char RDB_DC_COUPLING[] = "DC";
inline constexpr char RDB_CALIBRATION_MODE_CONTINUOUS[] = "Continuous";
inline constexpr char RDB_CALIBRATION_MODE_ONCE[] = "Once";
inline constexpr char RDB_DEPENDS_ON_EXTERNAL_TERMINATION[] = "Depends on external termination";
// "None" is a protocol choice here, as in RDB_PLL_SCAN_NONE, and not the empty marker of two
// hyphens.
inline constexpr char RDB_DKN_CDR_MODE_NONE[] = "None";
inline constexpr char RDB_DKN_CDR_MODE_GENERIC[] = "Generic";
inline constexpr char RDB_DKN_CDR_MODE_GIGE[] = "Gigabit Ethernet";
inline constexpr char RDB_DKN_CDR_MODE_XAUI[] = "XAUI";
inline constexpr char RDB_DKN_CDR_MODE_OTHER[] = "Other";
// Tells that the value is driven by a signal while the device runs, so no fixed setting can be
// printed. Code that parses the column as a number has to handle this text.
inline constexpr char RDB_DKN_CDR_PROVIDE_AS_SIGNAL[] = "Set by a signal";
inline constexpr char RDB_HALVERNIIJW_MODE_ALIGNMENT_STATE_MACHINE[] = "Synchronization state machine";
// These last three texts describe how the word boundary is found: a state machine that watches for
// the pattern, single-bit steps on request, or alignment that the design enables itself. "Bit
// slip" differs from the LVDS header "Bit Slip" in one capital, so an exact comparison separates
// them.
inline constexpr char RDB_HALVERNIIJW_MODE_BIT_SLIP[] = "Bit slip";
inline constexpr char RDB_HALVERNIIJW_MODE_ENABLE_PATTERN_ALIGN[] = "Manual pattern alignment";

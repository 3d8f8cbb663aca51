// The wiring of the CLXIV strip: the lists of port-map records, their iterators and the match of a record against
// an atom's logical port. The lists are built from their sections when the library is loaded: a section's rows hold
// the records of one element group, and the channel sections repeat their rows for each channel.
#include "comp/h/asmjw_export.h"

#include <array>
#include <span>
#include <vector>

namespace {

using MODEL = ASMJW_CLXIV_MODEL;
using IN_RECORD = MODEL::ASMJW_CLXIV_INPUT_PORT_MAP_INFO;
using OUT_RECORD = MODEL::ASMJW_CLXIV_OUTPUT_PORT_MAP_INFO;

// The rules of the records, by the labels of the device's documentation.
enum class R : uint8_t {
    // The translator is null, and lookup_match passes the logical index on unchanged.
    NONE,
    // Input rule for port types 223, 484 and 485, which share physical port 154 with the data port
    // type of TXD_D.
    TXD_C,
    TXD_D,
    // Output rule; the rows of RXD_D, RXD_C and PIPE all lie on physical port 163.
    RXD_D,
    RXD_C,
    PIPE,
    // Input rule for port type 19 on element 694; the same port type on element 693 goes by TXD_D.
    TXPMA,
    // Used in both directions, through one overload for input records and one for output records.
    PMAD,
    // Output rule.
    REFCLK,
    // Used in both directions. It also decides between records with equal keys, such as input port
    // type 221 of channel 0, which has records at physical ports 134 and 295.
    RXPP,
    // Output rule for the four port types that share physical port 147.
    A1K1,
    // Input rule.
    PLLTYPE,
    // Input rule; on physical port 106 it serves two port types of the same element.
    PLLCLK,
    // Input rule for port types whose records repeat with the same key, so that the rule has to
    // tell them apart by the record and the logical index.
    L2P
};
// A channel or CMU channel that the section decides.
constexpr int K = -2;
// Marks an input without an observable port, and is the port type of the output list's terminator.
constexpr int k_no_output = 9983;
// Used only as the port type of the input list's terminator.
constexpr int k_no_input = 9224;

// A record before its repetition is known. The port is that of the first repetition; expand
// supplies the offset that is added for the later ones.
struct IN_ROW {
    int port, element, phys_impl, port_type, observable;
    R rule;
    // K takes the value of the repetition. Any other number is stored as it stands, and -1 there
    // means that the record belongs to no channel, even inside a repeated section.
    int channel, cmu_channel;
};
// The same as IN_ROW but without an observable port.
struct OUT_ROW {
    int port, element, phys_impl, port_type;
    R rule;
    int channel, cmu_channel;
};

// Input sections: calibration block, hard IP, LC elements, central channels, channel PCS side, CMU, channel PMA side.
constexpr IN_ROW k_in_1[] = {
    {0, 589, 1, 7, k_no_output, R::NONE, K, K},
    {1, 589, 1, 502, k_no_output, R::NONE, K, K},
    {2, 589, 1, 736, k_no_output, R::NONE, K, K},
};

// Physical ports 37 and 38 have no row. Gaps do no harm, because a lookup compares the fields of
// the records and does not index the list by port.
constexpr IN_ROW k_in_2[] = {
    {3, 695, 1, 728, k_no_output, R::NONE, K, K},  {4, 695, 1, 729, k_no_output, R::NONE, K, K},
    {5, 695, 1, 725, k_no_output, R::NONE, K, K},  {6, 695, 1, 727, k_no_output, R::NONE, K, K},
    {7, 695, 1, 726, k_no_output, R::NONE, K, K},  {8, 695, 1, 724, k_no_output, R::NONE, K, K},
    {9, 695, 1, 717, 858, R::NONE, K, K},          {10, 695, 1, 582, k_no_output, R::NONE, K, K},
    {11, 695, 1, 750, k_no_output, R::NONE, K, K}, {12, 695, 1, 749, k_no_output, R::NONE, K, K},
    {13, 695, 1, 585, k_no_output, R::NONE, K, K}, {14, 695, 1, 661, k_no_output, R::NONE, K, K},
    {15, 695, 1, 586, k_no_output, R::NONE, K, K}, {16, 695, 1, 761, k_no_output, R::NONE, K, K},
    {17, 695, 1, 893, k_no_output, R::NONE, K, K}, {18, 695, 1, 892, k_no_output, R::NONE, K, K},
    {19, 695, 1, 659, k_no_output, R::NONE, K, K}, {20, 695, 1, 658, k_no_output, R::NONE, K, K},
    {21, 695, 1, 657, k_no_output, R::NONE, K, K}, {22, 695, 1, 587, k_no_output, R::NONE, K, K},
    {23, 695, 1, 652, k_no_output, R::NONE, K, K}, {24, 695, 1, 654, k_no_output, R::NONE, K, K},
    {25, 695, 1, 653, k_no_output, R::NONE, K, K}, {26, 695, 1, 588, k_no_output, R::NONE, K, K},
    {27, 695, 1, 589, k_no_output, R::NONE, K, K}, {28, 695, 1, 590, k_no_output, R::NONE, K, K},
    {29, 695, 1, 591, k_no_output, R::NONE, K, K}, {30, 695, 1, 593, k_no_output, R::NONE, K, K},
    {31, 695, 1, 592, k_no_output, R::NONE, K, K}, {32, 695, 1, 651, k_no_output, R::NONE, K, K},
    {33, 695, 1, 655, k_no_output, R::NONE, K, K}, {34, 695, 1, 650, k_no_output, R::NONE, K, K},
    {35, 695, 1, 656, k_no_output, R::NONE, K, K}, {36, 695, 1, 649, k_no_output, R::NONE, K, K},
    {39, 695, 1, 596, 859, R::NONE, K, K},         {40, 695, 1, 597, k_no_output, R::NONE, K, K},
    {41, 695, 1, 247, k_no_output, R::NONE, K, K}, {42, 695, 1, 609, 868, R::NONE, K, K},
    {43, 695, 1, 634, k_no_output, R::NONE, K, K}, {44, 695, 1, 635, k_no_output, R::NONE, K, K},
    {45, 695, 1, 594, k_no_output, R::NONE, K, K}, {46, 695, 1, 595, k_no_output, R::NONE, K, K},
    {47, 695, 1, 286, 864, R::NONE, K, K},         {48, 695, 1, 891, k_no_output, R::NONE, K, K},
    {49, 695, 1, 722, k_no_output, R::NONE, K, K}, {50, 695, 1, 723, k_no_output, R::NONE, K, K},
    {51, 695, 1, 748, k_no_output, R::NONE, K, K}, {52, 695, 1, 601, k_no_output, R::NONE, K, K},
    {53, 695, 1, 602, 857, R::NONE, K, K},         {54, 695, 1, 747, k_no_output, R::NONE, K, K},
    {55, 695, 1, 604, k_no_output, R::NONE, K, K}, {56, 695, 1, 605, k_no_output, R::NONE, K, K},
    {57, 695, 1, 606, k_no_output, R::NONE, K, K}, {58, 695, 1, 607, k_no_output, R::NONE, K, K},
    {59, 695, 1, 608, k_no_output, R::NONE, K, K}, {60, 695, 1, 730, 862, R::NONE, K, K},
    {61, 695, 1, 751, 861, R::NONE, K, K},         {62, 695, 1, 636, k_no_output, R::NONE, K, K},
    {63, 695, 1, 637, k_no_output, R::NONE, K, K}, {64, 695, 1, 660, k_no_output, R::NONE, K, K},
    {65, 695, 1, 645, k_no_output, R::NONE, K, K}, {66, 695, 1, 612, k_no_output, R::NONE, K, K},
    {67, 695, 1, 644, k_no_output, R::NONE, K, K}, {68, 695, 1, 613, k_no_output, R::NONE, K, K},
    {69, 695, 1, 643, k_no_output, R::NONE, K, K}, {70, 695, 1, 647, k_no_output, R::NONE, K, K},
    {71, 695, 1, 646, k_no_output, R::NONE, K, K}, {72, 695, 1, 616, k_no_output, R::NONE, K, K},
    {73, 695, 1, 614, k_no_output, R::NONE, K, K}, {74, 695, 1, 642, k_no_output, R::NONE, K, K},
    {75, 695, 1, 615, k_no_output, R::NONE, K, K}, {76, 695, 1, 617, 863, R::NONE, K, K},
    {77, 695, 1, 638, k_no_output, R::NONE, K, K}, {78, 695, 1, 639, k_no_output, R::NONE, K, K},
    {79, 695, 1, 640, k_no_output, R::NONE, K, K}, {80, 695, 1, 641, k_no_output, R::NONE, K, K},
    {81, 695, 1, 618, k_no_output, R::NONE, K, K}, {82, 695, 1, 619, k_no_output, R::NONE, K, K},
    {83, 695, 1, 620, k_no_output, R::NONE, K, K}, {84, 695, 1, 621, k_no_output, R::NONE, K, K},
    {85, 695, 1, 622, k_no_output, R::NONE, K, K}, {86, 695, 1, 623, k_no_output, R::NONE, K, K},
    {87, 695, 1, 624, k_no_output, R::NONE, K, K}, {88, 695, 1, 625, k_no_output, R::NONE, K, K},
    {89, 695, 1, 626, k_no_output, R::NONE, K, K}, {90, 695, 1, 627, k_no_output, R::NONE, K, K},
    {91, 695, 1, 628, k_no_output, R::NONE, K, K}, {92, 695, 1, 629, k_no_output, R::NONE, K, K},
};

// This section is not repeated, so K leaves both channels at -1 in its records.
constexpr IN_ROW k_in_3[] = {
    {93, 587, 474, 732, k_no_output, R::NONE, K, K},
    {94, 587, 474, 458, k_no_output, R::NONE, K, K},
    {95, 587, 474, 930, k_no_output, R::NONE, K, K},
    {97, 194, 474, 7, k_no_output, R::PLLCLK, K, K},
};

// Repeated for CMU channels 0 and 1 with a stride of 14: ports 98 to 111, then 112 to 125, right
// before the next section's 126. One port may have several rows, as 105 does for two elements. The
// row of port 109 sets its CMU channel to -1, so its copy at 123 has the same key.
constexpr IN_ROW k_in_4[] = {
    {98, 694, 459, 19, 43, R::TXPMA, K, K},
    {99, 194, 470, 899, k_no_output, R::PMAD, K, K},
    {102, 692, 459, 674, k_no_output, R::PMAD, K, K},
    {103, 692, 459, 221, 470, R::RXPP, K, K},
    {104, 692, 459, 673, 938, R::PMAD, K, K},
    {105, 194, 470, 668, k_no_output, R::PLLTYPE, K, K},
    {105, 696, 465, 668, k_no_output, R::NONE, K, K},
    {106, 194, 470, 7, k_no_output, R::PLLCLK, K, K},
    {106, 194, 470, 911, k_no_output, R::PLLCLK, K, K},
    {107, 692, 459, 488, 468, R::RXPP, K, K},
    {108, 692, 459, 898, k_no_output, R::NONE, K, K},
    {109, 587, 459, 460, 478, R::L2P, K, -1},
    {110, 694, 459, 680, 937, R::PMAD, K, K},
    {111, 694, 459, 471, 936, R::PMAD, K, K},
};

// Ports 126 to 164 for channel 0, then 39 further for each channel, up to 281. The L2P rows set
// the channel to -1, so their four copies differ in the port alone: port type 251 has records at
// 152, 191, 230 and 269, and k_in_6 adds one more at 288. The rule must accept the right one for a
// logical index.
constexpr IN_ROW k_in_5[] = {
    {126, 691, 1, 218, 456, R::NONE, K, K},          {127, 691, 1, 497, 464, R::NONE, K, K},
    {128, 691, 1, 206, 458, R::NONE, K, K},          {129, 691, 1, 498, 465, R::NONE, K, K},
    {130, 691, 1, 496, 462, R::NONE, K, K},          {131, 691, 1, 493, 467, R::NONE, K, K},
    {132, 693, 1, 696, k_no_output, R::NONE, K, K},  {133, 691, 1, 490, 457, R::NONE, K, K},
    {134, 692, 458, 221, 470, R::RXPP, K, K},        {135, 691, 1, 864, k_no_output, R::NONE, K, K},
    {138, 691, 1, 474, 466, R::NONE, K, K},          {139, 693, 1, 474, 466, R::NONE, K, K},
    {140, 691, 1, 201, k_no_output, R::NONE, K, K},  {141, 693, 1, 201, k_no_output, R::NONE, K, K},
    {142, 691, 1, 475, 461, R::NONE, K, K},          {143, 693, 1, 475, 461, R::NONE, K, K},
    {144, 693, 1, 486, k_no_output, R::NONE, K, K},  {145, 693, 1, 865, k_no_output, R::NONE, K, K},
    {146, 691, 1, 668, k_no_output, R::NONE, K, K},  {147, 693, 1, 476, 482, R::NONE, K, K},
    {148, 691, 1, 494, 851, R::NONE, K, K},          {149, 693, 1, 510, 854, R::NONE, K, K},
    {150, 691, 1, 530, 852, R::NONE, K, K},          {151, 587, 459, 250, 474, R::L2P, -1, K},
    {152, 587, 459, 251, 475, R::L2P, -1, K},        {153, 692, 458, 488, 468, R::RXPP, K, K},
    {155, 693, 1, 711, k_no_output, R::NONE, K, K},  {156, 693, 1, 470, k_no_output, R::NONE, K, K},
    {154, 693, 1, 19, 43, R::TXD_D, K, K},           {154, 693, 1, 223, k_no_output, R::TXD_C, K, K},
    {154, 693, 1, 484, k_no_output, R::TXD_C, K, K}, {154, 693, 1, 485, k_no_output, R::TXD_C, K, K},
    {154, 693, 1, 566, k_no_output, R::NONE, K, K},  {157, 693, 1, 471, k_no_output, R::NONE, K, K},
    {158, 693, 1, 713, k_no_output, R::NONE, K, K},  {159, 693, 1, 712, k_no_output, R::NONE, K, K},
    {160, 587, 459, 249, 477, R::L2P, -1, K},        {161, 693, 1, 880, k_no_output, R::NONE, K, K},
    {162, 587, 459, 456, 476, R::L2P, -1, K},        {163, 691, 1, 495, 463, R::NONE, K, K},
    {164, 693, 1, 477, k_no_output, R::NONE, K, K},
};

// Unrepeated, so the channels are -1 except for port 287, which names CMU channel 0 itself. Port
// 288 has two rows for two port types, one with a rule and one without.
constexpr IN_ROW k_in_6[] = {
    {282, 587, 459, 459, k_no_output, R::NONE, K, K}, {283, 587, 459, 451, 479, R::NONE, K, K},
    {284, 587, 459, 450, 856, R::NONE, K, K},         {285, 587, 459, 458, k_no_output, R::NONE, K, K},
    {286, 587, 459, 952, k_no_output, R::NONE, K, K}, {287, 696, 465, 453, k_no_output, R::NONE, K, 0},
    {288, 587, 459, 732, k_no_output, R::NONE, K, K}, {288, 587, 459, 251, 475, R::L2P, K, K},
    {289, 587, 459, 244, k_no_output, R::NONE, K, K}, {290, 587, 459, 243, k_no_output, R::NONE, K, K},
    {291, 587, 459, 529, 480, R::NONE, K, K},         {292, 587, 459, 456, 476, R::L2P, K, K},
};

// Ports 293 to 308 for channel 0 and 16 further for each channel, up to 356. Port type 460 has
// records without a channel at 306, 322, 338 and 354, next to those at 109 and 123 of the central
// section.
constexpr IN_ROW k_in_7[] = {
    {293, 692, 458, 890, k_no_output, R::NONE, K, K}, {294, 692, 458, 905, k_no_output, R::NONE, K, K},
    {295, 692, 458, 221, 470, R::RXPP, K, K},         {296, 692, 458, 673, 938, R::PMAD, K, K},
    {297, 694, 458, 19, 43, R::TXPMA, K, K},          {298, 194, 469, 899, k_no_output, R::PMAD, K, K},
    {301, 692, 458, 674, k_no_output, R::PMAD, K, K}, {302, 194, 469, 668, k_no_output, R::PLLTYPE, K, K},
    {302, 696, 464, 668, k_no_output, R::NONE, K, K}, {303, 194, 469, 7, k_no_output, R::PLLCLK, K, K},
    {304, 692, 458, 488, 468, R::RXPP, K, K},         {305, 692, 458, 898, k_no_output, R::NONE, K, K},
    {306, 587, 459, 460, 478, R::L2P, -1, K},         {307, 694, 458, 680, 937, R::PMAD, K, K},
    {308, 694, 458, 471, 936, R::PMAD, K, K},
};

// Output sections, in the same order.
constexpr OUT_ROW k_out_1[] = {
    {0, 589, 1, 231, R::NONE, K, K},
};

// Physical ports 43 and 44 have no row.
constexpr OUT_ROW k_out_2[] = {
    {1, 695, 1, 694, R::NONE, K, K},   {2, 695, 1, 699, R::NONE, K, K},   {3, 695, 1, 689, R::NONE, K, K},
    {4, 695, 1, 695, R::NONE, K, K},   {5, 695, 1, 700, R::NONE, K, K},   {6, 695, 1, 690, R::NONE, K, K},
    {7, 695, 1, 696, R::NONE, K, K},   {8, 695, 1, 701, R::NONE, K, K},   {9, 695, 1, 691, R::NONE, K, K},
    {10, 695, 1, 693, R::NONE, K, K},  {11, 695, 1, 698, R::NONE, K, K},  {12, 695, 1, 688, R::NONE, K, K},
    {13, 695, 1, 610, R::NONE, K, K},  {14, 695, 1, 680, R::NONE, K, K},  {15, 695, 1, 570, R::NONE, K, K},
    {16, 695, 1, 697, R::NONE, K, K},  {17, 695, 1, 702, R::NONE, K, K},  {18, 695, 1, 692, R::NONE, K, K},
    {19, 695, 1, 711, R::NONE, K, K},  {20, 695, 1, 575, R::NONE, K, K},  {21, 695, 1, 654, R::NONE, K, K},
    {22, 695, 1, 683, R::NONE, K, K},  {23, 695, 1, 684, R::NONE, K, K},  {24, 695, 1, 616, R::NONE, K, K},
    {25, 695, 1, 655, R::NONE, K, K},  {26, 695, 1, 605, R::NONE, K, K},  {27, 695, 1, 650, R::NONE, K, K},
    {28, 695, 1, 651, R::NONE, K, K},  {29, 695, 1, 617, R::NONE, K, K},  {30, 695, 1, 618, R::NONE, K, K},
    {31, 695, 1, 704, R::NONE, K, K},  {32, 695, 1, 604, R::NONE, K, K},  {33, 695, 1, 614, R::NONE, K, K},
    {34, 695, 1, 615, R::NONE, K, K},  {35, 695, 1, 653, R::NONE, K, K},  {36, 695, 1, 611, R::NONE, K, K},
    {37, 695, 1, 612, R::NONE, K, K},  {38, 695, 1, 603, R::NONE, K, K},  {39, 695, 1, 649, R::NONE, K, K},
    {40, 695, 1, 626, R::NONE, K, K},  {41, 695, 1, 685, R::NONE, K, K},  {42, 695, 1, 619, R::NONE, K, K},
    {45, 695, 1, 221, R::NONE, K, K},  {46, 695, 1, 574, R::NONE, K, K},  {47, 695, 1, 703, R::NONE, K, K},
    {48, 695, 1, 573, R::NONE, K, K},  {49, 695, 1, 652, R::NONE, K, K},  {50, 695, 1, 608, R::NONE, K, K},
    {51, 695, 1, 571, R::NONE, K, K},  {52, 695, 1, 627, R::NONE, K, K},  {53, 695, 1, 870, R::NONE, K, K},
    {54, 695, 1, 687, R::NONE, K, K},  {55, 695, 1, 572, R::NONE, K, K},  {56, 695, 1, 630, R::NONE, K, K},
    {57, 695, 1, 638, R::NONE, K, K},  {58, 695, 1, 632, R::NONE, K, K},  {59, 695, 1, 634, R::NONE, K, K},
    {60, 695, 1, 640, R::NONE, K, K},  {61, 695, 1, 642, R::NONE, K, K},  {62, 695, 1, 631, R::NONE, K, K},
    {63, 695, 1, 633, R::NONE, K, K},  {64, 695, 1, 639, R::NONE, K, K},  {65, 695, 1, 641, R::NONE, K, K},
    {66, 695, 1, 579, R::NONE, K, K},  {67, 695, 1, 581, R::NONE, K, K},  {68, 695, 1, 590, R::NONE, K, K},
    {69, 695, 1, 592, R::NONE, K, K},  {70, 695, 1, 577, R::NONE, K, K},  {71, 695, 1, 588, R::NONE, K, K},
    {72, 695, 1, 583, R::NONE, K, K},  {73, 695, 1, 594, R::NONE, K, K},  {74, 695, 1, 582, R::NONE, K, K},
    {75, 695, 1, 593, R::NONE, K, K},  {76, 695, 1, 873, R::NONE, K, K},  {77, 695, 1, 874, R::NONE, K, K},
    {78, 695, 1, 875, R::NONE, K, K},  {79, 695, 1, 872, R::NONE, K, K},  {80, 695, 1, 578, R::NONE, K, K},
    {81, 695, 1, 580, R::NONE, K, K},  {82, 695, 1, 589, R::NONE, K, K},  {83, 695, 1, 591, R::NONE, K, K},
    {84, 695, 1, 576, R::NONE, K, K},  {85, 695, 1, 587, R::NONE, K, K},  {86, 695, 1, 622, R::NONE, K, K},
    {87, 695, 1, 681, R::NONE, K, K},  {88, 695, 1, 682, R::NONE, K, K},  {89, 695, 1, 656, R::NONE, K, K},
    {90, 695, 1, 601, R::NONE, K, K},  {91, 695, 1, 602, R::NONE, K, K},  {92, 695, 1, 648, R::NONE, K, K},
    {93, 695, 1, 647, R::NONE, K, K},  {94, 695, 1, 600, R::NONE, K, K},  {95, 695, 1, 646, R::NONE, K, K},
    {96, 695, 1, 599, R::NONE, K, K},  {97, 695, 1, 598, R::NONE, K, K},  {98, 695, 1, 635, R::NONE, K, K},
    {99, 695, 1, 643, R::NONE, K, K},  {100, 695, 1, 586, R::NONE, K, K}, {101, 695, 1, 597, R::NONE, K, K},
    {102, 695, 1, 585, R::NONE, K, K}, {103, 695, 1, 596, R::NONE, K, K}, {104, 695, 1, 637, R::NONE, K, K},
    {105, 695, 1, 645, R::NONE, K, K}, {106, 695, 1, 636, R::NONE, K, K}, {107, 695, 1, 644, R::NONE, K, K},
    {108, 695, 1, 584, R::NONE, K, K}, {109, 695, 1, 595, R::NONE, K, K}, {110, 695, 1, 621, R::NONE, K, K},
};

// The output numbering is separate from that of the inputs: 111 here and 111 in k_in_4 are
// different ports.
constexpr OUT_ROW k_out_3[] = {
    {111, 194, 474, 13, R::NONE, K, K},
    {112, 587, 474, 933, R::NONE, K, K},
    {113, 194, 474, 672, R::NONE, K, K},
};

// With a stride of 16 the two copies take ports 115 to 130 and 131 to 146, and the next section
// starts at 147.
constexpr OUT_ROW k_out_4[] = {
    {115, 194, 470, 672, R::NONE, K, K}, {116, 692, 459, 22, R::RXPP, K, K},    {117, 694, 459, 22, R::PMAD, K, K},
    {118, 692, 459, 677, R::PMAD, K, K}, {121, 194, 470, 673, R::PMAD, K, K},   {122, 696, 465, 668, R::PMAD, K, K},
    {123, 696, 465, 669, R::PMAD, K, K}, {124, 696, 465, 385, R::REFCLK, K, K}, {125, 194, 470, 13, R::NONE, K, K},
    {126, 194, 470, 209, R::NONE, K, K}, {127, 694, 459, 437, R::PMAD, K, K},   {128, 694, 459, 431, R::PMAD, K, K},
    {129, 692, 459, 208, R::PMAD, K, K}, {130, 692, 459, 430, R::RXPP, K, K},
};

// Ports 147 to 170 for channel 0 and 24 further for each channel, up to 242. Port 163 has many
// rows: the port types share the physical port, and their rules place each of them within it.
constexpr OUT_ROW k_out_5[] = {
    {147, 691, 1, 410, R::A1K1, K, K},  {147, 691, 1, 411, R::A1K1, K, K},  {147, 691, 1, 412, R::A1K1, K, K},
    {147, 691, 1, 413, R::A1K1, K, K},  {148, 691, 1, 206, R::NONE, K, K},  {149, 691, 1, 205, R::NONE, K, K},
    {150, 691, 1, 418, R::NONE, K, K},  {151, 691, 1, 416, R::NONE, K, K},  {152, 691, 1, 387, R::NONE, K, K},
    {153, 693, 1, 387, R::NONE, K, K},  {155, 691, 1, 414, R::NONE, K, K},  {156, 691, 1, 386, R::NONE, K, K},
    {157, 693, 1, 386, R::NONE, K, K},  {160, 691, 1, 420, R::NONE, K, K},  {161, 692, 458, 22, R::RXPP, K, K},
    {162, 691, 1, 100, R::NONE, K, K},  {163, 691, 1, 3, R::RXD_D, K, K},   {163, 691, 1, 207, R::RXD_C, K, K},
    {163, 691, 1, 188, R::RXD_C, K, K}, {163, 691, 1, 189, R::RXD_C, K, K}, {163, 691, 1, 186, R::RXD_C, K, K},
    {163, 691, 1, 190, R::RXD_C, K, K}, {163, 691, 1, 187, R::RXD_C, K, K}, {163, 691, 1, 426, R::RXD_C, K, K},
    {163, 691, 1, 425, R::RXD_C, K, K}, {163, 691, 1, 424, R::RXD_C, K, K}, {163, 691, 1, 428, R::PIPE, K, K},
    {163, 691, 1, 546, R::NONE, K, K},  {164, 691, 1, 422, R::NONE, K, K},  {165, 691, 1, 419, R::NONE, K, K},
    {166, 691, 1, 421, R::NONE, K, K},  {167, 691, 1, 22, R::NONE, K, K},   {168, 691, 1, 208, R::NONE, K, K},
    {169, 693, 1, 22, R::NONE, K, K},   {170, 691, 1, 843, R::NONE, K, K},
};

// The section is not repeated, so the rows of ports 248 to 251 write out channels 0 to 3
// themselves. Port type 430 of channel 2 then has two records, here at 250 and from k_out_7 at 267
// + 2 * 15 = 297, and the RXPP rule chooses.
constexpr OUT_ROW k_out_6[] = {
    {243, 587, 459, 215, R::NONE, K, K}, {245, 587, 459, 399, R::NONE, K, K}, {246, 587, 459, 392, R::NONE, K, K},
    {247, 587, 459, 452, R::NONE, K, K}, {248, 692, 458, 430, R::RXPP, 0, K}, {249, 692, 458, 430, R::RXPP, 1, K},
    {250, 692, 458, 430, R::RXPP, 2, K}, {251, 692, 458, 430, R::RXPP, 3, K}, {252, 696, 465, 398, R::NONE, K, 0},
};

// Ports 253 to 267 for channel 0 and 15 further for each channel, up to 312.
constexpr OUT_ROW k_out_7[] = {
    {253, 692, 458, 885, R::NONE, K, K}, {254, 194, 469, 672, R::NONE, K, K}, {255, 692, 458, 22, R::RXPP, K, K},
    {256, 694, 458, 22, R::PMAD, K, K},  {257, 692, 458, 677, R::PMAD, K, K}, {260, 194, 469, 673, R::PMAD, K, K},
    {261, 696, 464, 668, R::PMAD, K, K}, {262, 194, 469, 13, R::NONE, K, K},  {263, 194, 469, 209, R::NONE, K, K},
    {264, 694, 458, 437, R::PMAD, K, K}, {265, 694, 458, 431, R::PMAD, K, K}, {266, 692, 458, 208, R::PMAD, K, K},
    {267, 692, 458, 430, R::RXPP, K, K},
};

// How a section repeats: once with no channel, for the two central channels, or for the four channels, with the
// physical ports of each repetition that far apart.
enum class REPEAT : uint8_t { ONCE, CENTRAL, CHANNELS };
// One table of rows with the way it is repeated, for inputs and outputs alike.
template <class ROW>
struct SECTION {
    // A view and not a copy, so the rows must live as long as the section; the tables above are
    // static.
    std::span<const ROW> rows;
    REPEAT repeat;
    // Must equal the number of physical ports that one repetition spans, gaps included, or the
    // copies would overlap or drift off their ports. It is 0 for a section that is not repeated.
    int stride;
};
constexpr int k_central_channels = 2;
constexpr int k_channels = 4;
// The second central channel's clock divider is of the regular implementation.
constexpr int k_clock_divider = 696;
// These numbers single out the one row that phys_impl_of changes among the inputs: element 696
// with port type 668 and implementation 465.
constexpr int k_rate_switch_input = 668;
constexpr int k_enhanced_divider = 465;
constexpr int k_regular_divider = 466;

// The strides tie the sections together: 98 + 2 * 14 = 126, 126 + 4 * 39 = 282. Adding a port to a
// repeated section means changing its stride and the numbers of all the sections after it.
const std::array<SECTION<IN_ROW>, 7> k_input_sections = {{
    {k_in_1, REPEAT::ONCE, 0},
    {k_in_2, REPEAT::ONCE, 0},
    {k_in_3, REPEAT::ONCE, 0},
    {k_in_4, REPEAT::CENTRAL, 14},
    {k_in_5, REPEAT::CHANNELS, 39},
    {k_in_6, REPEAT::ONCE, 0},
    {k_in_7, REPEAT::CHANNELS, 16},
}};
// The same holds here: 115 + 2 * 16 = 147, 147 + 4 * 24 = 243, 243 + 10 = 253.
const std::array<SECTION<OUT_ROW>, 7> k_output_sections = {{
    {k_out_1, REPEAT::ONCE, 0},
    {k_out_2, REPEAT::ONCE, 0},
    {k_out_3, REPEAT::ONCE, 0},
    {k_out_4, REPEAT::CENTRAL, 16},
    {k_out_5, REPEAT::CHANNELS, 24},
    {k_out_6, REPEAT::ONCE, 0},
    {k_out_7, REPEAT::CHANNELS, 15},
}};

} // namespace

// The rules that the records of the lists name.
struct ASMJW_CLXIV_PORT_RULES {
    // Turns the label of a row into a pointer to a member function that lookup_match later calls
    // on the model.
    static MODEL::INPUT_TRANSLATOR input_rule(R rule)
    {
        switch (rule) {
        case R::TXD_C: return &MODEL::translate_TXD_control_logical_2_phy_port_index;
        case R::TXD_D: return &MODEL::translate_TXD_datain_logical_2_phy_port_index;
        case R::TXPMA: return &MODEL::translate_tx_pma_datain_logical_2_phy_port_index;
        // The name is overloaded for input and output records, and the cast picks the overload for
        // inputs.
        case R::PMAD: return static_cast<MODEL::INPUT_TRANSLATOR>(&MODEL::enable_only_in_pma_direct_mode);
        case R::RXPP: return static_cast<MODEL::INPUT_TRANSLATOR>(&MODEL::translate_rx_pcs_pma_2_physical);
        case R::PLLTYPE: return &MODEL::check_pll_type;
        case R::PLLCLK: return &MODEL::handle_pll_clock_logical_2_physical;
        case R::L2P: return &MODEL::translate_logical_2_phy_port_index;
        // Covers NONE, but also the labels meant for outputs: one of those in an input row gives a
        // record without a rule, with no error.
        default: return nullptr;
        }
    }

    // The counterpart for outputs. TXD_C, TXD_D, TXPMA, PLLTYPE, PLLCLK and L2P have no case here
    // and give a null translator.
    static MODEL::OUTPUT_TRANSLATOR output_rule(R rule)
    {
        switch (rule) {
        case R::RXD_D: return &MODEL::translate_RXD_datain_logical_2_phy_port_index;
        case R::RXD_C: return &MODEL::translate_RXD_control_logical_2_phy_port_index;
        case R::PIPE: return &MODEL::translate_RXD_pipe_status_logical_2_phy_port_index;
        case R::PMAD: return static_cast<MODEL::OUTPUT_TRANSLATOR>(&MODEL::enable_only_in_pma_direct_mode);
        case R::REFCLK: return &MODEL::ref_clk_output_to_pcs;
        case R::RXPP: return static_cast<MODEL::OUTPUT_TRANSLATOR>(&MODEL::translate_rx_pcs_pma_2_physical);
        case R::A1K1: return &MODEL::translate_rx_pcs_a1a2_k1k2_flag;
        default: return nullptr;
        }
    }
};

namespace {

// The place of one repetition: its physical port offset, channel and CMU channel, and the row's overrides.
struct PLACE {
    // The repetition is kept beside the channels because an override in the row may replace the
    // channel, while phys_impl_of still needs to know which copy it is working on.
    int offset, channel, cmu_channel, repetition;
    bool central;
};
// Overrides touch only the channels, never the offset. The row of port 109 in repetition 1 keeps
// offset 14 and becomes port 123, but its CMU channel turns from 1 into -1.
template <class ROW>
PLACE place_of(const ROW& row, const PLACE& repetition)
{
    PLACE place = repetition;
    if (row.channel != K)
        place.channel = row.channel;
    if (row.cmu_channel != K)
        place.cmu_channel = row.cmu_channel;
    return place;
}
// Lets a repeated section differ in a single value without a second table for the other copy.
int phys_impl_of(int element, int phys_impl, int port_type, const PLACE& place)
{
    // The input row {105, 696, 465, 668} keeps 465 at port 105 and gets 466 at port 119. The
    // divider rows of k_in_7 have implementation 464 and lie in a channel section, so they are
    // left alone.
    if (place.central && place.repetition == 1 && element == k_clock_divider && port_type == k_rate_switch_input &&
        phys_impl == k_enhanced_divider)
        return k_regular_divider;
    return phys_impl;
}

// Calls add once for each row of each repetition, with the place already resolved. Inputs and
// outputs share it, so both lists are ordered by section, then repetition, then row.
template <class ROW, class ADD>
void expand(const std::array<SECTION<ROW>, 7>& sections, ADD add)
{
    for (const SECTION<ROW>& section : sections) {
        const int repetitions = section.repeat == REPEAT::ONCE      ? 1
                                : section.repeat == REPEAT::CENTRAL ? k_central_channels
                                                                    : k_channels;
        for (int k = 0; k < repetitions; ++k) {
            // Both channels start at -1. A central section then sets only the CMU channel and a
            // channel section only the channel, so an unrepeated section keeps -1 for both.
            PLACE repetition{section.stride * k, -1, -1, k, section.repeat == REPEAT::CENTRAL};
            if (section.repeat == REPEAT::CENTRAL)
                repetition.cmu_channel = k;
            else if (section.repeat == REPEAT::CHANNELS)
                repetition.channel = k;
            for (const ROW& row : section.rows)
                add(row, place_of(row, repetition));
        }
    }
}

// The three values of the record that closes both lists.
constexpr int k_terminator_port = 670;
constexpr int k_terminator_element = 1802;
constexpr int k_terminator_impl = 573;

// Built once, when the library is loaded, and const from then on. The list pointers and iterators
// below point into its storage, so it must not grow or be replaced afterwards.
const std::vector<IN_RECORD> k_input_records = [] {
    std::vector<IN_RECORD> records;
    expand(k_input_sections, [&](const IN_ROW& row, const PLACE& place) {
        records.push_back(
            {row.port + place.offset, row.element, phys_impl_of(row.element, row.phys_impl, row.port_type, place),
             static_cast<DB_INPUT_PORT_TYPE>(row.port_type), static_cast<DB_OUTPUT_PORT_TYPE>(row.observable),
             place.channel, place.cmu_channel, ASMJW_CLXIV_PORT_RULES::input_rule(row.rule)});
    });
    // Has to be the last record, since input_end returns its address.
    records.push_back({k_terminator_port, k_terminator_element, k_terminator_impl,
                       static_cast<DB_INPUT_PORT_TYPE>(k_no_input), static_cast<DB_OUTPUT_PORT_TYPE>(k_no_output), -1,
                       -1, nullptr});
    return records;
}();
// Built in the same way as the inputs, but the records carry no observable port.
const std::vector<OUT_RECORD> k_output_records = [] {
    std::vector<OUT_RECORD> records;
    expand(k_output_sections, [&](const OUT_ROW& row, const PLACE& place) {
        records.push_back({row.port + place.offset, row.element,
                           phys_impl_of(row.element, row.phys_impl, row.port_type, place),
                           static_cast<DB_OUTPUT_PORT_TYPE>(row.port_type), place.channel, place.cmu_channel,
                           ASMJW_CLXIV_PORT_RULES::output_rule(row.rule)});
    });
    // As with the inputs, output_end relies on this being the last record.
    records.push_back({k_terminator_port, k_terminator_element, k_terminator_impl,
                       static_cast<DB_OUTPUT_PORT_TYPE>(k_no_output), -1, -1, nullptr});
    return records;
}();

// The observable ports of which only the first literal is observed.
constexpr std::array k_first_literal_observables = {43, 853, 864};

// Serves both kinds of record, since it reads only fields that they share.
template <class RECORD, class PORT>
bool record_matches(const RECORD& record, const ASMJW_ATOM_INFO& info, PORT port_type)
{
    // The channels must be equal, and -1 is not a wildcard: a record without a channel matches
    // only an atom whose info also has -1. Element 694, implementation 458, channel 2 and input
    // port type 19 lead to the record at 297 + 2 * 16 = 329.
    return record.port_type == port_type && record.element == info.element && record.phys_impl == info.phys_impl &&
           record.channel == info.channel && record.cmu_channel == info.cmu_channel;
}

// A record without a rule maps the logical index as it is.
template <class RECORD, class PORT>
bool lookup_match(const MODEL& model, const RECORD& record, CDB_ATOM_NODE* atom, const ASMJW_ATOM_INFO& info,
                  PORT port_type, int logical_index, int& physical_index)
{
    // A mismatch leaves physical_index untouched, so it has meaning only after a true result.
    if (!record_matches(record, info, port_type))
        return false;
    if (record.translate == nullptr) {
        physical_index = logical_index;
        return true;
    }
    // The rule may still refuse the record although its key matches. Where several records share a
    // key, this result separates them, so a caller must go on to the next record after false.
    return (model.*record.translate)(atom, record, logical_index, physical_index);
}

} // namespace

// These pointers and the sizes below must stay after the two vectors. Static objects of one file
// are initialized in the order of their definition, and further up data() would be called on a
// vector not yet built.
const MODEL::ASMJW_CLXIV_INPUT_PORT_MAP_INFO* const MODEL::ASMJW_CLXIV_INPUT_PORT_MAP_INFO_LIST =
    k_input_records.data();
const MODEL::ASMJW_CLXIV_OUTPUT_PORT_MAP_INFO* const MODEL::ASMJW_CLXIV_OUTPUT_PORT_MAP_INFO_LIST =
    k_output_records.data();
// The sizes count the terminator, so they are one larger than the number of steps from input_begin
// to input_end.
const int MODEL::input_port_size = static_cast<int>(k_input_records.size());
const int MODEL::output_port_size = static_cast<int>(k_output_records.size());

MODEL::input_iterator MODEL::input_begin()
{
    return input_iterator(k_input_records.data());
}
// Points at the terminator and not past it, so a loop over the iterators never sees that record.
// back() is valid because the terminator is present even if the sections were empty.
MODEL::input_iterator MODEL::input_end()
{
    return input_iterator(&k_input_records.back());
}
MODEL::output_iterator MODEL::output_begin()
{
    return output_iterator(k_output_records.data());
}
// The end is the terminator here as well.
MODEL::output_iterator MODEL::output_end()
{
    return output_iterator(&k_output_records.back());
}

// Tests the record under the iterator and does not advance it; stepping through the list is left
// to the caller.
bool MODEL::physical_port_lookup_match(input_iterator& it, CDB_ATOM_NODE* atom, const ASMJW_ATOM_INFO& info,
                                       DB_INPUT_PORT_TYPE port_type, int logical_index, int& physical_index) const
{
    return lookup_match(*this, *it, atom, info, port_type, logical_index, physical_index);
}

bool MODEL::physical_port_lookup_match(output_iterator& it, CDB_ATOM_NODE* atom, const ASMJW_ATOM_INFO& info,
                                       DB_OUTPUT_PORT_TYPE port_type, int logical_index, int& physical_index) const
{
    return lookup_match(*this, *it, atom, info, port_type, logical_index, physical_index);
}

// Decides by the observable port and the logical index alone; the atom, its info and the input
// port type do not matter. Observable 43 gives true for index 0 and false for index 3, while 456
// gives true for both. k_no_output gives true as well, so the result does not tell whether an
// observable port exists.
bool MODEL::observable_port_lookup_match(CDB_ATOM_NODE*, const ASMJW_ATOM_INFO&, DB_INPUT_PORT_TYPE, int logical_index,
                                         DB_OUTPUT_PORT_TYPE observable) const
{
    const bool first_only = std::ranges::find(k_first_literal_observables, static_cast<int>(observable)) !=
                            k_first_literal_observables.end();
    return !first_only || logical_index == 0;
}

// Questions about the atoms of clock-data-recovery channels. Like the other utilities it has no state and serves every
// family.
#pragma once

class CUT_CDR_UTIL {};

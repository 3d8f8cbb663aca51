// Questions about PLL atoms. Like the other utilities it has no state and serves every family.
#pragma once

class CUT_PLL_UTIL {};

// Questions about logic elements. Like the other utilities it has no state and serves every family.
#pragma once

class CUT_ATOM_LE {};

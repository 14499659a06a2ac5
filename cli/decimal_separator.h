#pragma once

namespace linkwright {

// The decimal separator of the environment's number format: the locale named
// by LC_ALL, else LC_NUMERIC, else LANG (the first that is set and not
// empty). '.' when none is set, the locale is not installed, or its separator
// is not one printable ASCII character. Leaves the process's locale alone.
char environmentDecimalSeparator();

}  // namespace linkwright

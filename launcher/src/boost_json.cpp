// The one translation unit that compiles Boost.JSON (header-only use); no other file includes src.hpp.
#include <boost/json/src.hpp>

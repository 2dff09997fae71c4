#include "cagri.hpp"

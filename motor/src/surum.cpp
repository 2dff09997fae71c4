#include "surum.hpp"

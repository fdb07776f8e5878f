// Temporary: marks a service whose body is still being written.
#pragma once
#include <stdexcept>
#define NOT_BUILT_YET() throw std::logic_error(__func__)

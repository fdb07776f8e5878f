/*
 * run_program reads none of its arguments and goes straight to NOT_BUILT_YET().
 */
#include "core/run.h"
#include "platform/placeholder.h"
namespace core {
int run_program(int, char**, const Program&, Rules&) { NOT_BUILT_YET(); }
}  // namespace core

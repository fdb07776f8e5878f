// qorin3: the two-player four-ball match.
#include "app/run.h"
#include "programs/qorin3/qorin3.h"

int main(int argc, char** argv) {
    qorin3::Rules rules;
    return app::run_program(argc, argv, qorin3::program(), rules);
}

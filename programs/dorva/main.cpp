// dorva: the two-player three-ball match.
#include "app/run.h"
#include "programs/dorva/dorva.h"

int main(int argc, char** argv) {
    dorva::Rules rules;
    return app::run_program(argc, argv, dorva::program(), rules);
}

// Placeholder until the program's constants and rules are written.
int main() { return 1; }

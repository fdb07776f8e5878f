// The program's rules (being written).

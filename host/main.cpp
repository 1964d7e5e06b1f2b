// Placeholder entry so the tree builds; the host program is written next.
int main() { return 0; }

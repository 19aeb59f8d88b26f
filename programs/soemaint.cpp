// soemaint: the sysop's maintenance program.
int main() { return 0; }

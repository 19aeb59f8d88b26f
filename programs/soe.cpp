// soe: the game, started by the BBS for one caller.
int main() { return 0; }

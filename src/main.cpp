// The process entry: everything the game does happens inside WinMain.
int main() { return 0; }

// The program that holds a test folder's precompiled headers; never run.
int main() { return 0; }

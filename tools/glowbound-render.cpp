// Drives a plugin through the headless host.
int main() { return 0; }

// Placeholder: the texture generator lands with the loader.
int main() { return 0; }

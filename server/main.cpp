// Placeholder entry point until the server module lands.
#include <cstdio>

int main() {
  std::puts("ZORV Lite: the server is not built yet.");
  return 0;
}

#include <cstdio>

// Placeholder until the desktop shell lands: the executable links the engine.
int main() {
  std::puts("Orvanta 0.1.7");
  return 0;
}

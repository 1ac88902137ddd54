#include <cstdio>

int main() {
  std::puts("usage: kavo [GLOBAL OPTIONS] COMMAND [ARGS]");
  return 0;
}

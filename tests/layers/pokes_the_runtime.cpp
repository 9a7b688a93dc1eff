// A lesson that reaches into the runtime's own state: its build must be refused.
#include "state/display.hpp"

int main() {
  sk::display::state().active = false;
}

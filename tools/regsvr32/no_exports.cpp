// A library that is not a component: it loads but exports none of the four entry points.
extern "C" int NotAComponent() { return 0; }

#pragma once
// Routes the message boxes of the program's own controls through the one message function, so
// they look like every other box of the program and tests can answer them.
void routeControlMessages();

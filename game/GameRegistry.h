#pragma once

// Makes every component class of the game known to the template registry by its class name.
void RegisterGameComponents();

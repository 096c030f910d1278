/* One object of each size the memory report adds up; a size of 0 leaves the object out. */

#if BSS_BYTES > 0
volatile char zeroed[BSS_BYTES];
#endif
#if DATA_BYTES > 0
volatile char initialised[DATA_BYTES] = {1};
#endif
#if NOINIT_BYTES > 0
volatile char kept[NOINIT_BYTES] __attribute__((section(".noinit")));
#endif
#if EEPROM_BYTES > 0
char stored[EEPROM_BYTES] __attribute__((section(".eeprom"), used)) = {1};
#endif
#if FLASH_BYTES > 0
const char table[FLASH_BYTES] __attribute__((progmem, used)) = {1};
#endif
#if BOOT_BYTES > 0
const char boot[BOOT_BYTES] __attribute__((section(".bootloader"), used)) = {1};
#endif

int main(void)
{
#if BSS_BYTES > 0
    zeroed[0] = 1;
#endif
#if DATA_BYTES > 0
    initialised[0] = 2;
#endif
#if NOINIT_BYTES > 0
    kept[0] = 3;
#endif
    for (;;) {
    }
}

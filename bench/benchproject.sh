# Sourced by the benchmark scripts: writes a project file for an atmega128 at 8 MHz.
# usage: bench_project NAME FILE_ELEMENTS MAP MAKEFILE > NAME.qlr
#   FILE_ELEMENTS: the <File .../> lines, each ending in a newline; MAP, MAKEFILE: 0 or 1
bench_project() {
    cat <<QLR
<?xml version="1.0"?>
<Project>$1
    <Files>
$2    </Files>
    <Settings>
        <CPU>
            <type>atmega128</type>
            <clock>8000000</clock>
        </CPU>
        <Memory>
            <Flash>
            </Flash>
            <EEPROM>
            </EEPROM>
            <RAM>
            </RAM>
        </Memory>
        <Flags>
            <optim>s</optim>
            <unsign_char>1</unsign_char>
            <unsign_bit>1</unsign_bit>
            <printf>Standard</printf>
            <scanf>Standard</scanf>
        </Flags>
        <gen_files>
            <OutFormat>ihex</OutFormat>
            <DbgFormat>ELF/DWARF-2</DbgFormat>
            <list>0</list>
            <map>$3</map>
            <makefile>$4</makefile>
        </gen_files>
    </Settings>
</Project>
QLR
}

# Writes COUNT C sources src/mNN.c (NN printed with FORMAT, e.g. %03d), a main.c calling each, and
# bench.qlr listing them all, with map and makefile on; in the current folder.
# usage: bench_sources COUNT FORMAT
bench_sources() {
    mkdir -p src
    files=""
    calls=""
    i=0
    while [ $i -lt "$1" ]; do
        n=$(printf "$2" $i)
        cat > "src/m$n.c" <<SRC
#include <avr/io.h>
#include <stdint.h>

static uint8_t table$n[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

uint16_t work$n(uint8_t seed)
{
    uint16_t sum = 0;
    for (uint8_t k = 0; k < sizeof table$n; ++k) {
        sum += (uint16_t)(table$n[k] * seed) ^ (sum >> 3);
        table$n[k] = (uint8_t)sum;
    }
    PORTB = (uint8_t)sum;
    return sum;
}
SRC
        files="$files        <File path=\"src/m$n.c\" open=\"0\"/>
"
        calls="$calls    uint16_t work$n(uint8_t); total += work$n(total);
"
        i=$((i + 1))
    done
    cat > main.c <<SRC
#include <stdint.h>
int main(void)
{
    uint16_t total = 1;
$calls    return total;
}
SRC
    bench_project bench "        <File path=\"main.c\" open=\"0\"/>
$files" 1 1 > bench.qlr
}

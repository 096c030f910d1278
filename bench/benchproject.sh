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

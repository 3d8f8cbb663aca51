# usage: palvor_asm2 assemble.tcl
# Assembles the project's block-configuration model into blocks.sof, reads the file back and prints the bits of the
# logic block that the model configures.
load_devices
open_project_data blocks
assemble_project
set image [open_sof blocks.sof]
print /sof/$image/lab_x1_y1/bits

"""The DOSBox configuration the DOS tests and make bench-dos run TEXSPIN under: drive C: the
folder given, its RUN.BAT as the program, then DOSBox ends; the normal core at the cycles
given, no sound, and captures (Ctrl+F5) into the folder given."""


def dosbox_config(drive, cycles="max", captures=None):
    return f"""[sdl]
fullscreen=false
output=surface
[dosbox]
memsize=16
{f"captures={captures}" if captures else ""}
[render]
frameskip=0
[cpu]
core=normal
cycles={cycles}
[mixer]
nosound=true
[speaker]
pcspeaker=false
[sblaster]
sbtype=none
[gus]
gus=false
[autoexec]
mount c "{drive}"
c:
call RUN.BAT
exit
"""

#!/usr/bin/python3
"""Fails when an include in src/, app/ or gui/ runs back up the floors.

Floors, top down: app and gui (the tool and the window, which never include each other),
job (the whole-job classes), frame, the formats (media among them), then text and host. An include may run down
any number of floors; between the formats only the arrows listed in SIDEWAYS are allowed.
Usage: includefloors.py SRC APP [GUI]   or   includefloors.py --self-test
"""
import os
import re
import sys
import tempfile

FLOORS = {
    'app': 5,
    'gui': 5,
    'job': 3,
    'pdexport.h': 4,  # the umbrella header stands above the whole-job classes
    'frame': 2,
    'contacts': 1, 'messages': 1, 'translate': 1, 'output': 1, 'emoji': 1, 'backup': 1, 'media': 1,
    'text': 0, 'host': 0, 'pdexport_global.h': 0,
}
# Arrows between folders of one floor: (from, to).
SIDEWAYS = {
    ('translate', 'output'), ('translate', 'emoji'),
    ('messages', 'output'), ('messages', 'emoji'),
    # The pages show attachments through the media entry, the one way files reach the decoders.
    ('messages', 'media'), ('translate', 'media'),
    ('contacts', 'output'),
    # The host's encoders (Utils::htmlEncode, csvEncode) are the text layer's dialects.
    ('host', 'text'), ('host', 'pdexport_global.h'), ('text', 'pdexport_global.h'),
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path, src):
    """The floor name of a file: its first folder under src, or its own name at src's top."""
    return os.path.relpath(path, src).split(os.sep)[0]


def check(src, app, gui=None):
    faults = []
    # The programs' folders beside src/: their files include their own by bare name.
    programs = {name: os.path.abspath(path) for name, path in (('app', app), ('gui', gui)) if path}
    roots = [(src, None)] + [(path, name) for name, path in programs.items()]
    for root, program in roots:
        for directory, _, names in os.walk(root):
            for name in sorted(names):
                if not name.endswith(('.h', '.cpp')):
                    continue
                path = os.path.join(directory, name)
                source = program or folder_of(path, src)
                with open(path, encoding='utf-8', errors='replace') as text:
                    included = INCLUDE.findall(text.read())
                for target in included:
                    beside = os.path.normpath(os.path.join(directory, target))
                    if os.path.exists(beside) and (program or beside.startswith(src + os.sep)):
                        resolved = beside
                    else:
                        resolved = os.path.normpath(os.path.join(src, target))
                    if not os.path.exists(resolved):
                        continue
                    if resolved.startswith(src + os.sep):
                        to = folder_of(resolved, src)
                    else:
                        to = next((name for name, top in programs.items()
                                   if resolved.startswith(top + os.sep)), None)
                        if to is None:
                            continue
                    if to == source or source not in FLOORS or to not in FLOORS:
                        continue
                    if FLOORS[to] < FLOORS[source]:
                        continue
                    if FLOORS[to] == FLOORS[source] and (source, to) in SIDEWAYS:
                        continue
                    faults.append('%s includes "%s": %s -> %s runs %s' % (
                        os.path.relpath(path, os.path.dirname(src)), target, source, to,
                        'sideways' if FLOORS[to] == FLOORS[source] else 'up'))
    return faults


def self_test():
    """The check itself: a tree with one arrow of each kind gives exactly the wrong ones."""
    with tempfile.TemporaryDirectory() as top:
        src = os.path.join(top, 'src')
        files = {
            'host/a.h': '',
            'frame/entry.h': '#include "host/a.h"\n',
            'contacts/csv/w.h': '#include "frame/entry.h"\n#include "host/a.h"\n#include "x.h"\n',
            'contacts/csv/x.h': '',
            'output/t.h': '#include "translate/c.h"\n',
            'translate/c.h': '#include "output/t.h"\n',
            'host/b.h': '#include "contacts/csv/x.h"\n',
            'job/run.h': '#include "frame/entry.h"\n',
            'frame/back.h': '#include "job/run.h"\n',
        }
        for name, text in files.items():
            path = os.path.join(src, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w') as out:
                out.write(text)
        for name, text in {'app/tool.h': '', 'gui/window.h': '#include "../app/tool.h"\n#include "frame/entry.h"\n'}.items():
            path = os.path.join(top, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w') as out:
                out.write(text)
        faults = check(src, os.path.join(top, 'app'), os.path.join(top, 'gui'))
        wanted = ['"frame/entry.h": contacts -> frame runs up',
                  '"translate/c.h": output -> translate runs sideways',
                  '"contacts/csv/x.h": host -> contacts runs up',
                  '"job/run.h": frame -> job runs up',
                  '"../app/tool.h": gui -> app runs sideways']
        missing = [w for w in wanted if not any(w in f for f in faults)]
        if missing or len(faults) != len(wanted):
            print('self-test failed: %s' % faults)
            return 1
    return 0


def main():
    if sys.argv[1:] == ['--self-test']:
        return self_test()
    src = os.path.abspath(sys.argv[1])
    app = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    gui = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    faults = check(src, app, gui)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())

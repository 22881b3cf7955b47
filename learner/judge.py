#!/usr/bin/python3
"""Judges a learner's own versions of the functions of one module.

    learner/judge.py [--cxx=COMPILER] [--json=OUT] [--page=OUT.html] [--trace=OUT]
                     FILE [KEY...]

FILE holds some or all of the functions of tree/tree.h, tree/stack.h or
sorted_list/sorted_list.h, as the header declares them. It is built with the
program at -O0 -g: the module's other functions come from a copy of the
project's source in which every function is weak (objcopy --weaken), so
that each one the file defines, a strong definition, takes its place at the
link, the calls of the project's functions to it included. The program's
main runs over the keys (none: the program's own) twice, once with the
project's module and once with the learner's, in learner/harness.cpp, and
the two runs are compared: the output's bytes, the tree or the list after
each insertion, the blocks allocated and released and those never released,
and the exit status. A list module is judged twice, as chainplace and as
chainsplice are built from its one source.

--json=OUT writes the facts of both runs into OUT, phase by phase (the
output, the structure after the phase, the learner's blocks and their
lines), with the differences and how the learner's run ended, and where
the first difference shows ("first": its phase, and its step where the run
is traced).

--page=OUT.html writes the page of the learner's run into OUT.html
(learner/page.py): the run traced line by line under gdb (learner/trace.py,
doc/learner-trace.md), each line a step, beside the judge's facts; the
verdict line then names the step where the first difference starts.
--trace=OUT writes the traced runs themselves, a JSON array a program.
Both need gdb.

Status: 0 the run does what the program does, 3 it differs, 1 the file does
not build or defines none of the module's functions (or the page or the
trace cannot be made: no gdb, no learner/page.py), 2 a wrong argument.
"""

import os
import select
import shutil
import json
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HARNESS = os.path.join(ROOT, 'learner', 'harness.cpp')
MOST_EVENT_BYTES = 4 << 20
MOST_OUTPUT = 65536
SECONDS = 30  # of the clock; the harness stops itself after 2 s of the processor's
MOST_KEYS = {'tree': 40, 'list': 20}

MODULES = {
    'tree/tree.h': ('tree', 'tree/tree.cpp'),
    'tree/stack.h': ('tree', 'tree/stack.cpp'),
    'sorted_list/sorted_list.h': ('list', 'sorted_list/sorted_list.cpp'),
}
PROGRAMS = {
    'tree': [('treeprint', [])],
    'list': [('chainplace', ['-DSORTED_LIST_ALLOCATE_AT_PLACE']),
             ('chainsplice', ['-DSORTED_LIST_SPLICE'])],
}
# The project's files whose lines are steps of a traced run, beside the
# learner's: the module's sources, and the list programs' vypis.
TRACED = {
    'tree': ['tree/tree.cpp', 'tree/stack.cpp'],
    'list': ['sorted_list/sorted_list.cpp', 'sorted_list/chain_main.cpp'],
}
TRACER = os.path.join(ROOT, 'learner', 'trace.py')
TRACE_SECONDS = 120  # of the clock, for gdb's whole run; the tracer stops at 60 s
MOST_TRACE_BYTES = 64 << 20
# The Kamenický letters the programs write.
KAMENICKY = {0xA0: 'á', 0x98: 'ý', 0x88: 'ě', 0xA1: 'í'}


class Refused(Exception):
    """The file cannot be judged; the message says why, status 1 (2: the
    arguments are wrong)."""

    def __init__(self, message, status=1):
        super().__init__(message)
        self.status = status


def text(data):
    """The programs' bytes as text, their Czech letters read."""
    return ''.join(chr(b) if 32 <= b < 127 or b == 10 else KAMENICKY.get(b, '\\x%02x' % b)
                   for b in data)


def shown(data, most=60):
    line = text(data)
    return '"%s"' % (line if len(line) <= most else line[:most] + '…')


# ---------------------------------------------------------------- building

def compile_object(cxx, source, obj, flags, keep_messages=False, warnings=True):
    """Compiles source; keep_messages: the learner's file, whose compiler's
    messages are shown (its warnings only where warnings is true, once)."""
    command = [cxx, '-std=c++17', '-O0', '-g', '-ffunction-sections', '-fno-inline',
               '-I', ROOT] + (['-Wall', '-Wextra'] if keep_messages else []) + flags + \
        ['-c', source, '-o', obj]
    done = subprocess.run(command, capture_output=True, timeout=60, check=False)
    if done.returncode != 0:
        if keep_messages:
            sys.stderr.buffer.write(done.stdout + done.stderr)
            raise Refused('%s does not compile (%s, status %d)'
                          % (source, os.path.basename(cxx), done.returncode))
        raise Refused('the project\'s %s does not compile' % source)
    if keep_messages and warnings and (done.stdout or done.stderr):
        sys.stderr.buffer.write(done.stdout + done.stderr)


def defined_symbols(obj):
    """The global symbols an object defines, (type, name) as nm gives them."""
    listed = subprocess.run(['nm', '--defined-only', '-g', obj], capture_output=True,
                            text=True, timeout=30, check=True).stdout.split('\n')
    return [(line.split()[1], line.split()[2]) for line in listed if len(line.split()) == 3]


def defined_functions(obj):
    """The global functions an object defines: {name: (mangled, signature)}."""
    mangled = [name for kind, name in defined_symbols(obj) if kind in 'TW']
    if not mangled:
        return {}
    names = subprocess.run(['c++filt'], input='\n'.join(mangled), capture_output=True,
                           text=True, timeout=30, check=True).stdout.split('\n')
    found = {}
    for symbol, signature in zip(mangled, names):
        found.setdefault(signature.split('(')[0], []).append((symbol, signature))
    return found


def link(cxx, objects, exe):
    command = [cxx, '-no-pie', '-g', '-Wl,--wrap=malloc,--wrap=calloc,--wrap=free',
               '-Wl,--wrap=_Znwm,--wrap=_ZdlPv,--wrap=_ZdlPvm'] + \
        objects + ['-o', exe]
    done = subprocess.run(command, capture_output=True, timeout=60, check=False)
    if done.returncode != 0:
        sys.stderr.buffer.write(done.stdout + done.stderr)
        raise Refused('the file does not link with the program (status %d)' % done.returncode)


# ---------------------------------------------------------------- running

class Run:
    """One run of the harness: its events by phase, output, standard error."""

    def __init__(self):
        self.keys = []
        self.phases = []  # dicts: name, key, start, allocs, frees, structure
        self.blocks = {}  # id: dict size, caller, address, phase, released
        self.stop = None
        self.status = None
        self.output = b''
        self.errors = b''
        self.killed = None
        self.exit_status = None

    def phase(self):
        return self.phases[-1] if self.phases else None


def parse(run, lines):
    for line in lines:
        words = line.split()
        if not words:
            continue
        kind = words[0]
        if kind == 'keys':
            run.keys = [int(w) for w in words[1:]]
        elif kind == 'phase':
            run.phases.append({'name': words[1], 'key': int(words[2]), 'start': int(words[3]),
                               'allocs': [], 'frees': [], 'structure': None})
        elif kind == 'alloc' and run.phase() is not None:
            block = int(words[1])
            run.blocks[block] = {'size': int(words[2]), 'caller': int(words[3], 16),
                                 'address': int(words[4], 16), 'phase': len(run.phases) - 1,
                                 'released': None}
            run.phase()['allocs'].append(block)
        elif kind == 'free' and run.phase() is not None:
            block = int(words[1])
            run.blocks[block]['released'] = (len(run.phases) - 1, int(words[2], 16))
            run.phase()['frees'].append(block)
        elif kind in ('tree', 'list') and run.phase() is not None:
            run.phase()['structure'] = words[1:]
        elif kind == 'stop':
            run.stop = {'why': words[1], 'signal': int(words[2]), 'address': int(words[3], 16),
                        'where': words[4], 'pc': int(words[5], 16),
                        'frames': [int(w, 16) for w in words[6:]]}
        elif kind == 'badfree' and run.stop is None:
            run.badfree = (words[1], int(words[2], 16))
        elif kind == 'status':
            run.status = int(words[1])


def run_harness(exe, keys, scratch):
    run = Run()
    out_path = os.path.join(scratch, 'output')
    err_path = os.path.join(scratch, 'errors')
    reading, writing = os.pipe()

    def events_on_3():
        os.dup2(writing, 3)
        for fd in (reading, writing):
            if fd != 3:
                os.close(fd)
    with open(out_path, 'wb') as out, open(err_path, 'wb') as err:
        child = subprocess.Popen([exe] + [str(k) for k in keys], stdin=subprocess.DEVNULL,
                                 stdout=out, stderr=err, close_fds=False,
                                 preexec_fn=events_on_3)
    os.close(writing)
    events = bytearray()
    deadline = time.monotonic() + SECONDS
    asked = False
    try:
        while True:
            left = deadline - time.monotonic()
            if left <= 0 and not asked:
                # Asked to stop, the harness says where it was.
                child.send_signal(signal.SIGUSR1)
                asked = True
                deadline += 2
                continue
            if left <= 0:
                run.killed = 'time'
                break
            ready, _, _ = select.select([reading], [], [], left)
            if not ready:
                continue
            data = os.read(reading, 65536)
            if not data:
                break
            events += data
            if len(events) > MOST_EVENT_BYTES:
                run.killed = 'events'
                break
    finally:
        os.close(reading)
        if child.poll() is None:
            child.kill()
        child.wait()
    with open(out_path, 'rb') as out:
        run.output = out.read(MOST_OUTPUT + 1)
    with open(err_path, 'rb') as err:
        run.errors = err.read(4096)
    run.exit_status = child.returncode
    parse(run, events.decode('ascii', 'replace').split('\n'))
    if run.status is None and run.stop is None and not run.killed and child.returncode < 0:
        # Ended by a signal its handler could not report: no place, no address.
        run.stop = {'why': 'signal', 'signal': -child.returncode, 'address': None,
                    'where': '-', 'pc': 0, 'frames': []}
    return run


class Lines:
    """Names code addresses by function, file and line (addr2line)."""

    def __init__(self, exe, addresses):
        self.names = {}
        wanted = sorted(set(a for a in addresses if a))
        if not wanted or not shutil.which('addr2line'):
            return
        done = subprocess.run(['addr2line', '-f', '-C', '-e', exe] + ['%x' % a for a in wanted],
                              capture_output=True, text=True, timeout=30, check=False)
        answer = done.stdout.split('\n')
        for i, a in enumerate(wanted):
            if 2 * i + 1 < len(answer):
                function = answer[2 * i].split('(')[0]
                place = answer[2 * i + 1].split(' ')[0]
                file, _, line = place.rpartition(':')
                known = file and not file.startswith('?')
                self.names[a] = (function, os.path.realpath(file) if known else '',
                                 int(line) if line.isdigit() else 0)

    def of(self, address):
        return self.names.get(address, ('?', '', 0))


# ---------------------------------------------------------------- tracing

def trace(exe, keys, program, learner_file, kind, scratch):
    """The learner's run line by line: learner/trace.py run by gdb on the
    learner's build, its JSON object (doc/learner-trace.md)."""
    folder = os.path.join(scratch, program + '.trace')
    os.makedirs(folder, exist_ok=True)
    out = os.path.join(folder, 'trace.json')
    config = {'exe': exe, 'keys': keys, 'program': program,
              'learner': os.path.abspath(learner_file), 'project': TRACED[kind],
              'root': 'bvs' if kind == 'tree' else 'L', 'out': out, 'scratch': folder}
    # gdb starts the run through the shell, for its redirections: a plain one.
    environment = dict(os.environ, LEARNER_TRACE=json.dumps(config), PYTHONDONTWRITEBYTECODE='1',
                       SHELL='/bin/sh')
    try:
        done = subprocess.run(['gdb', '-batch', '-nx', '-q', '-x', TRACER], env=environment,
                              stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=TRACE_SECONDS, check=False)
    except subprocess.TimeoutExpired as expired:
        raise Refused('the tracer (gdb) ran past %d s on %s' % (TRACE_SECONDS, program)) \
            from expired
    if os.path.isfile(out) and os.path.getsize(out) > MOST_TRACE_BYTES:
        raise Refused('the trace of %s is over %d MiB: a run too long to page' % (
            program, MOST_TRACE_BYTES >> 20))
    if not os.path.isfile(out):
        said = (done.stderr or done.stdout).decode('utf-8', 'replace').strip().split('\n')
        raise Refused('the tracer (gdb) did not trace %s (status %d): %s' % (
            program, done.returncode, said[-1][:200] if said else ''))
    with open(out, encoding='utf-8') as read:
        return json.load(read)


def first_step(traced, phase, ended):
    """The step of the traced run where the difference in phase starts: the
    last step of that phase, where its structure is complete, or the last
    step of all where the run ended there; an index from 0."""
    steps = len(traced['steps'])
    if steps == 0:
        return None
    phases = traced['phases']
    if ended or phase + 1 >= len(phases):
        return steps - 1
    return max(0, min(phases[phase + 1]['step'] - 1, steps - 1))


TRACE_CUTS = {  # the tracer's bounds, as the verdict names them
    'steps': 'it was stopped after {most} steps, at {at}',
    'depth': 'it was stopped at a call {most} deep, at {at}',
    'seconds': 'it was stopped after {most} seconds, at {at}',
    'output': 'its output was cut at {most} bytes, written at {at}',
}
RUN_CUTS = {  # the harness's bounds on the run alone
    'time': 'after 2 seconds of the processor',
    'clock': 'after %d seconds of the clock' % SECONDS,
    'stack': 'when its stack was exhausted',
    'output': 'at %d bytes of output' % MOST_OUTPUT,
}


def traced_cut(traced, judged, paged):
    """The verdict's words on a run that does not end, where its page
    ends in a cut of the tracer's: the cut the page shows, at the line the
    page's last step stands on, then where the run alone was stopped;
    None where the page does not end so."""
    end = traced['end']
    stop = judged.mine.stop
    ran = RUN_CUTS.get(stop['why']) if stop is not None else \
        (RUN_CUTS['clock'] if judged.mine.killed == 'time' else None)
    if end['why'] not in TRACE_CUTS or ran is None or not judged.first or not judged.first[1]:
        return None
    function = '?'
    for step in reversed(traced['steps'][-2:]):  # output's cut: the line of the step before
        if (step['file'], step['line']) == (end['file'], end['line']) and step['calls']:
            function = step['calls'][-1]['function']
            break
    if end['file'] == traced['yours']:
        at = 'line %d of %s (%s)' % (end['line'], end['file'], function)
    else:
        at = "the project's %s (%s:%d)" % (function, end['file'], end['line'])
    what = 'output that does not end' if end['why'] == 'output' else \
        'a recursion that does not end' if end['why'] == 'depth' else \
        'a loop or a recursion that does not end'
    return '%s, as traced%s: %s (run alone, it was stopped %s)' % (
        TRACE_CUTS[end['why']].format(most=end['most'], at=at), ' for your page' if paged else '',
        what, ran)


# ---------------------------------------------------------------- judging

class Judge:
    """The comparison of a learner's run with the program's, in words."""

    def __init__(self, program, mine, theirs, learner_file, lines_mine):
        self.program = program
        self.mine = mine
        self.theirs = theirs
        self.file = os.path.realpath(learner_file)
        self.base = os.path.basename(learner_file)
        self.lines = lines_mine
        self.differences = []
        # Where the first difference shows: the index of its phase, and
        # whether the run ended there (its last step is the one).
        self.first = None

    # names of places and blocks

    def place(self, address, return_address=False):
        function, file, line = self.lines.of(address - 1 if return_address else address)
        if file == self.file:
            return 'line %d of %s (%s)' % (line, self.base, function)
        if file.startswith(ROOT + os.sep):
            return "the project's %s (%s:%d)" % (function, os.path.relpath(file, ROOT), line)
        return function if function != '?' else 'an address of no line'

    def learner_place(self, stop):
        """Where the run stopped: the innermost frame in the learner's file,
        else in the project's, and the learner's line that called the
        project's code, if any."""
        # A stop in malloc's or free's wrapper has the call's return address.
        called = stop['why'] in ('free', 'blocks')
        # backtrace() names the interrupted instruction itself above the
        # signal's frame, not a return address: it is the pc.
        candidates = [(stop['pc'], called)] + [(f, True) for f in stop['frames']
                                                if f != stop['pc']]
        if stop['why'] == 'stack':
            # The frame that overflowed faults at its call or in its prologue,
            # as the stack's start falls: the recursing call's line is the one.
            candidates = candidates[1:]

        def first(inside):
            for address, returning in candidates:
                _, file, _ = self.lines.of(address - 1 if returning else address)
                if inside(file):
                    return address, returning
            return None
        mine = first(lambda file: file == self.file)
        project = first(lambda file: file.startswith(ROOT + os.sep) and file != self.file and
                        not file.endswith(os.sep + 'harness.cpp'))
        if mine is not None and (project is None or candidates.index(mine) <
                                 candidates.index(project)):
            return 'at ' + self.place(*mine)
        if project is not None and mine is not None:
            return 'in %s, called from %s' % (self.place(*project), self.place(*mine))
        if project is not None:
            return 'in ' + self.place(*project)
        return 'at ' + self.place(stop['pc'])

    def block_name(self, run, block):
        info = run.blocks.get(block)
        if info is None:
            return 'block %d' % block
        phase = run.phases[info['phase']]
        if phase['name'] != 'insert':
            return 'a block of %d bytes allocated in %s' % (info['size'], self.phase_words(phase))
        key = phase['key']
        earlier = sum(1 for p in run.phases[:info['phase']]
                      if p['name'] == 'insert' and p['key'] == key)
        return ('the %s %d' % (ordinal(earlier + 1), key)) if earlier else str(key)

    def block_words(self, run, block):
        """A block named as what it is: the node or the item of a key."""
        info = run.blocks.get(block)
        if info is not None and run.phases[info['phase']]['name'] == 'insert':
            return 'the %s of %s' % ('node' if self.kind() == 'tree' else 'item',
                                     self.block_name(run, block))
        return self.block_name(run, block)

    def phase_words(self, phase):
        name = phase['name']
        if name == 'insert':
            return 'the insertion of %d' % phase['key']
        return {'empty': "the empty %s's listing" % self.kind(), 'listing': 'the listing',
                'walk': 'the walk (print_tree)', 'release': 'the release',
                'refused': 'the refusal', 'end': 'the end'}.get(name, name)

    def kind(self):
        return 'tree' if self.program == 'treeprint' else 'list'

    # the structures, by insertion

    def canonical(self, run, structure):
        """The structure with blocks named by their insertion: tree: {name: (left,
        right)} and root; list: the names in order."""
        def name(field):
            if field == '-':
                return None
            if field[0] in 'rix':
                return field
            return self.block_name(run, int(field))
        if structure is None:
            return None
        if self.kind() == 'tree':
            nodes = {}
            for entry in structure[1:]:
                number, _key, left, right = entry.split(':')
                nodes[name(number)] = (name(left), name(right))
            return name(structure[0]), nodes
        items = [name(entry.split(':')[0]) for entry in structure[1:]]
        last = structure[-1].split(':')[2] if len(structure) > 1 else None
        return name(structure[0]), items, (name(last) if last is not None else None)

    def key_of(self, label):
        """The key a block's label names; None for a block of no insertion."""
        try:
            return int(label.split()[-1])
        except ValueError:
            return None

    def tree_difference(self, key_label, mine, theirs):
        mine_root, mine_nodes = mine
        their_root, their_nodes = theirs

        def parent(nodes, label):
            for p, (left, right) in nodes.items():
                if left == label:
                    return p, 'left'
                if right == label:
                    return p, 'right'
            return None, None

        def because(label, p, side):
            k, pk = self.key_of(label), self.key_of(p)
            if side == 'left':
                return '%d < %d' % (k, pk)
            if k == pk:
                return '%d = %d: an equal key goes to the right, behind the one there' % (k, pk)
            return '%d > %d' % (k, pk)

        def where(nodes, root, label):
            if root == label:
                return 'the root'
            p, side = parent(nodes, label)
            return None if p is None else ('the %s son of %s' % (side, p))

        if mine_root is None and their_root is not None:
            return "your tree is empty (the root is NULL); %s's holds %s" % (
                self.program, plural(len(their_nodes), 'node'))

        def path(nodes, root, label):
            """The way down to label: (ancestor, side) pairs, None when not held."""
            way = []
            while label != root:
                p, side = parent(nodes, label)
                if p is None or len(way) > len(nodes):
                    return None
                way.insert(0, (p, side))
                label = p
            return way

        labels = [key_label] + [n for n in their_nodes if n != key_label]
        for label in labels:
            their_way = path(their_nodes, their_root, label)
            mine_way = path(mine_nodes, mine_root, label) if label in mine_nodes else None
            if their_way == mine_way:
                continue
            theirs_at = where(their_nodes, their_root, label)
            if mine_way is None:
                p, side = parent(their_nodes, label)
                reason = ' (%s)' % because(label, p, side) if p is not None else ''
                return 'your tree does not hold %s; %s has it as %s%s' % (
                    label, self.program, theirs_at, reason)
            mine_at = where(mine_nodes, mine_root, label)
            n = 0
            while n < min(len(mine_way), len(their_way)) and mine_way[n] == their_way[n]:
                n += 1
            if n < len(mine_way) and n < len(their_way) and mine_way[n][0] == their_way[n][0]:
                at, side = their_way[n]
                reason = because(label, at, side)
                if n == len(mine_way) - 1 and n == len(their_way) - 1:
                    return 'your tree has %s as %s; %s puts it to the %s (%s)' % (
                        label, mine_at, self.program, side, reason)
                return 'your tree has %s as %s, to the %s of %s; %s puts it to the %s of %s ' \
                       '(%s), as %s' % (label, mine_at, mine_way[n][1], at, self.program, side,
                                        at, reason, theirs_at)
            return 'your tree has %s as %s; %s has it as %s' % (
                label, mine_at, self.program, theirs_at)
        for label, sons in mine_nodes.items():
            for side, son in zip(('left', 'right'), sons):
                if son is not None and son[0] in 'rix':
                    return "your tree's %s has as its %s son %s" % (label, side, pointer(son))
            if label not in their_nodes:
                return 'your tree holds %s, which %s\'s does not' % (label, self.program)
        return None

    def list_difference(self, key, mine, theirs):
        mine_head, mine_items, mine_last = mine
        _, their_items, _ = theirs

        def keys(items):
            return ', '.join(items) or 'empty'
        if mine_last is not None and mine_last[0] in 'rix':
            return 'your list\'s last item links to %s' % pointer(mine_last)
        if mine_head is not None and mine_head[0] in 'rix':
            return 'the head L points to %s' % pointer(mine_head)
        if mine_last is not None and mine_last in mine_items:
            return 'your list runs in a circle: %s, then %s again' % (keys(mine_items), mine_last)
        lost = [i for i in their_items if i not in mine_items]
        why = ''
        if lost:
            why = ' (%s %s lost)' % (', '.join(lost), 'is' if len(lost) == 1 else 'are')
        elif len(mine_items) == len(their_items):
            for m, t in zip(mine_items, their_items):
                if m != t:
                    if self.key_of(m) == self.key_of(t):
                        why = ' (%s goes behind every equal key, as the list is kept in the ' \
                              'order of insertion)' % key
                    else:
                        why = ' (a key goes in front of the first greater key)'
                    break
        return 'your list is %s%s; %s\'s is %s' % (keys(mine_items), why, self.program,
                                                    keys(their_items))

    # the comparison

    def differ(self, text_line):
        self.differences.append(text_line)

    def compare_output(self, phase_index, mine_bytes, their_bytes, before=0):
        """The first line that differs, numbered in the whole output: before
        lines come ahead of these bytes (phase_index None: the whole run's)."""
        if mine_bytes == their_bytes:
            return
        where = '' if phase_index is None else \
            'in %s, ' % self.phase_words(self.theirs.phases[phase_index])
        mine_lines = mine_bytes.split(b'\n')
        their_lines = their_bytes.split(b'\n')
        for n, (m, t) in enumerate(zip(mine_lines, their_lines)):
            if m != t:
                break
        else:
            n = min(len(mine_lines), len(their_lines)) - 1
        m = mine_lines[n] if n < len(mine_lines) else b''
        t = their_lines[n] if n < len(their_lines) else b''
        number = before + n + 1
        if len(mine_lines) < len(their_lines) and m == b'':
            self.differ('%syour run writes no line %d; %s writes %s' % (
                where, number, self.program, shown(t)))
        elif len(mine_lines) > len(their_lines) and t == b'':
            self.differ('%syour run writes a line %d more, %s' % (where, number, shown(m)))
        else:
            self.differ('%sline %d of the output is %s; %s writes %s' % (
                where, number, shown(m), self.program, shown(t)))

    def lines_before(self, index):
        return self.theirs.output[:self.theirs.phases[index]['start']].count(b'\n')

    def segment(self, run, index):
        start = run.phases[index]['start']
        end = run.phases[index + 1]['start'] if index + 1 < len(run.phases) else len(run.output)
        return run.output[start:end]

    def compare_blocks(self, index):
        """The blocks a phase leaves allocated, and the older blocks it
        releases. A block allocated and released within one phase is a
        helper's scratch, as the walk's cells are: only that it is released
        is judged, not how many there were."""
        mine, theirs = self.mine.phases[index], self.theirs.phases[index]
        words = self.phase_words(theirs)

        def kept(run, phase):
            return [b for b in phase['allocs']
                    if run.blocks[b]['released'] is None or run.blocks[b]['released'][0] != index]

        def older(run, phase):
            return sorted(self.block_words(run, b) for b in phase['frees']
                          if run.blocks[b]['phase'] != index)
        if theirs['name'] == 'release':
            return  # what stays unreleased is told at the end, each block by name
        mine_kept, their_kept = kept(self.mine, mine), kept(self.theirs, theirs)
        if len(mine_kept) != len(their_kept):
            if not their_kept:
                info = self.mine.blocks[mine_kept[0]]
                what = 'cell' if theirs['name'] == 'walk' else 'block'
                first = 'a %s of %s unreleased' % (what, plural(info['size'], 'byte'))
                if len(mine_kept) > 1:
                    first = '%s unreleased, the first of %s' % (
                        plural(len(mine_kept), what), plural(info['size'], 'byte'))
                self.differ('%s leaves %s, allocated at %s' % (
                    words, first, self.place(info['caller'], True)))
            else:
                self.differ('%s leaves %s allocated; %s leaves %s' % (
                    words, count(len(mine_kept)), self.program, count(len(their_kept))))
        mine_freed, their_freed = older(self.mine, mine), older(self.theirs, theirs)
        if mine_freed != their_freed:
            extra = [b for b in mine_freed if b not in their_freed]
            if extra:
                self.differ('%s releases %s, which %s does not' % (words, extra[0], self.program))
            else:
                missing = [b for b in their_freed if b not in mine_freed]
                self.differ('%s does not release %s' % (words, missing[0]))

    def compare_structure(self, index):
        mine = self.canonical(self.mine, self.mine.phases[index]['structure'])
        theirs = self.canonical(self.theirs, self.theirs.phases[index]['structure'])
        if theirs is None or mine is None:
            return
        phase = self.theirs.phases[index]
        if self.kind() == 'tree':
            if mine[0] == theirs[0] and mine[1] == theirs[1]:
                return
            inserted = self.block_name(self.theirs, self.theirs.phases[index]['allocs'][0]) \
                if phase['allocs'] else None
            said = self.tree_difference(inserted or theirs[0], mine, theirs)
        else:
            if mine == theirs:
                return
            said = self.list_difference(phase['key'], mine, theirs)
        if said is None:
            return
        if phase['name'] == 'insert':
            self.differ('after %d is inserted, %s' % (phase['key'], said))
        else:
            self.differ('after %s, %s' % (self.phase_words(phase), said))

    def compare(self):
        mine, theirs = self.mine, self.theirs
        for index, their_phase in enumerate(theirs.phases):
            if index >= len(mine.phases):
                break
            if mine.phases[index]['name'] != their_phase['name']:
                if mine.phases[index]['name'] == 'refused':
                    # Shown where the insertion that returned 0 ends.
                    self.first = (max(index - 1, 0), False)
                    self.differ('your zarad returns 0 for %d, as if the heap were exhausted, '
                                'and the run stops with "Chyba."; in %s it returns 1'
                                % (mine.phases[index]['key'], self.program))
                    return
                break
            if their_phase['name'] == 'end':
                break
            mine_bytes, their_bytes = self.segment(mine, index), self.segment(theirs, index)
            if mine.stop is not None and index == len(mine.phases) - 1:
                # The run ended in this phase: what it wrote up to there, and why.
                if mine.stop['why'] != 'output' and not their_bytes.startswith(mine_bytes):
                    self.compare_output(index, mine_bytes, their_bytes, self.lines_before(index))
                self.differences.insert(0, self.stop_words(mine.stop))
                self.first = (index, True)
                return
            self.compare_output(index, mine_bytes, their_bytes, self.lines_before(index))
            self.compare_blocks(index)
            self.compare_structure(index)
            if self.differences:
                self.first = (index, False)
                return
        self.compare_end()
        if self.differences:
            ended = mine.stop is not None or mine.killed is not None or mine.status is None
            self.first = (max(len(mine.phases) - 1, 0), ended)

    def compare_end(self):
        mine, theirs = self.mine, self.theirs
        if mine.stop is not None:
            self.differ(self.stop_words(mine.stop))
            return
        if mine.killed == 'time':
            self.differ('it was stopped after %d seconds of the clock' % SECONDS)
            return
        if mine.killed:
            self.differ('it was stopped after %d MiB of events' % (MOST_EVENT_BYTES >> 20))
            return
        if mine.status is None:
            last = self.phase_words(mine.phases[-1]) if mine.phases else 'its start'
            self.differ('it ended in %s, with status %s, before the program\'s end '
                        '(a call of exit?)' % (last, mine.exit_status))
            return
        if mine.output != theirs.output:
            # What the phases did not show: the bytes after the last phase.
            self.compare_output(None, mine.output, theirs.output)
        never = [b for b, i in sorted(mine.blocks.items()) if i['released'] is None]
        for block in never[:3]:
            info = mine.blocks[block]
            self.differ('%s, allocated at %s in %s, is never released' % (
                self.block_words(mine, block), self.place(info['caller'], True),
                self.phase_words(mine.phases[info['phase']])))
        if len(never) > 3:
            self.differ('%s more are never released' % plural(len(never) - 3, 'block'))
        if mine.status != theirs.status:
            self.differ('your run ends with status %s; %s with %s' % (
                mine.status, self.program, theirs.status))

    def stop_words(self, stop):
        at = self.learner_place(stop)
        why = stop['why']
        if why == 'time':
            return 'it was stopped after 2 seconds, %s: a loop or a recursion ' \
                   'that does not end' % at
        if why == 'clock':
            return 'it was stopped after %d seconds of the clock, %s: a loop or a wait ' \
                   'that does not end' % (SECONDS, at)
        if why == 'stack':
            return 'it exhausted its stack %s: a recursion that does not end' % at
        if why == 'output':
            return 'its output was cut at %d bytes, written %s: output that does ' \
                   'not end' % (MOST_OUTPUT, at)
        if why == 'blocks':
            return 'it was stopped after 20000 allocations, %s' % at
        if why == 'free':
            where = getattr(self.mine, 'badfree', (stop['where'], 0))[0]
            if where.startswith('r'):
                return 'it releases %s a second time, %s' % (
                    self.block_words(self.mine, int(where[1:])), at)
            return 'it releases %s, which is no block, %s' % (pointer(where), at)
        name = signal_name(stop['signal'])
        if stop['address'] is None:
            return 'it was ended by %s' % name
        if stop['signal'] in (signal.SIGSEGV, signal.SIGBUS):
            return 'it crashed (%s) %s: %s' % (name, at, self.address_words(stop))
        said = self.mine.errors.strip().split(b'\n')[-1] if self.mine.errors.strip() else b''
        if said:  # an assertion's message, or the C library's on an abort
            return 'it crashed (%s) %s, after writing %s on standard error' % (
                name, at, shown(said, 200))
        return 'it crashed (%s) %s' % (name, at)

    def address_words(self, stop):
        address = stop['address']
        if address < 4096:
            if address == 0:
                return 'it used a NULL pointer'
            return 'it used a NULL pointer (address 0x%x: a field at offset %d of NULL)' % (
                address, address)
        for block, info in sorted(self.mine.blocks.items()):
            start, size = info['address'], info['size']
            if start <= address < start + size:
                offset = '' if address == start else ' at offset %d' % (address - start)
                if info['released'] is not None:
                    return 'it read %s%s after its release at %s' % (
                        self.block_words(self.mine, block), offset,
                        self.place(info['released'][1], True))
                return 'it used %s%s' % (self.block_words(self.mine, block), offset)
            if start + size <= address < start + size + 4096:
                return 'it used offset %d of %s, a block of %s: past its end' % (
                    address - start, self.block_words(self.mine, block), plural(size, 'byte'))
        return 'it used the address 0x%x, which is no block' % address

    def verdict(self):
        self.compare()
        return self.differences

    def facts(self, said):
        """What a page of the run shows between its steps, phase by phase:
        the output each run wrote in it, the structure after it (each node
        or item named by its key, "the second 36" for the second of equal
        keys), the learner's blocks allocated and released with their
        lines, and how the learner's run ended."""
        def structure(run, phase):
            shape = self.canonical(run, phase['structure'])
            if shape is None:
                return None
            if self.kind() == 'tree':
                return {'root': shape[0], 'sons': {n: list(s) for n, s in shape[1].items()}}
            return {'head': shape[0], 'items': shape[1], 'last_link': shape[2]}

        def blocks(run, phase, key):
            listed = []
            for block in phase[key]:
                info = run.blocks[block]
                address = info['caller'] if key == 'allocs' else info['released'][1]
                listed.append({'block': self.block_words(run, block),
                               'line': self.place(address, True)})
            return listed
        phases = []
        for index, theirs in enumerate(self.theirs.phases):
            mine = self.mine.phases[index] if index < len(self.mine.phases) else None
            entry = {'phase': theirs['name'], 'key': theirs['key'],
                     'output': text(self.segment(self.theirs, index)),
                     'structure': structure(self.theirs, theirs)}
            if mine is not None and mine['name'] == theirs['name']:
                entry['yours'] = {'output': text(self.segment(self.mine, index)),
                                  'structure': structure(self.mine, mine),
                                  'allocated': blocks(self.mine, mine, 'allocs'),
                                  'released': blocks(self.mine, mine, 'frees')}
            phases.append(entry)
        stop = None
        if self.mine.stop is not None:
            stop = {'why': self.mine.stop['why'], 'signal': signal_name(self.mine.stop['signal'])
                    if self.mine.stop['signal'] else None, 'words': self.stop_words(self.mine.stop)}
        first = None
        if said and self.first is not None:
            first = {'phase': self.first[0], 'step': None}
        return {'program': self.program, 'keys': self.theirs.keys, 'same': not said,
                'differences': said, 'first': first, 'phases': phases, 'stop': stop,
                'status': {'yours': self.mine.status, 'program': self.theirs.status}}


def pointer(field):
    if field.startswith('r'):
        return 'a released block'
    if field.startswith('i'):
        return 'the inside of a block'
    return 'the address 0x%s, which is no block' % field[1:]


def ordinal(n):
    return {1: 'first', 2: 'second', 3: 'third'}.get(n, '%dth' % n)


def plural(n, word):
    return '%d %s%s' % (n, word, '' if n == 1 else 's')


def count(n):
    return 'no block' if n == 0 else ('one block' if n == 1 else '%d blocks' % n)


def signal_name(number):
    try:
        return signal.Signals(number).name
    except ValueError:
        return 'signal %d' % number


# ---------------------------------------------------------------- the command

def module_of(found, modules):
    """The module the file's functions belong to, its functions, and the
    functions of that module the file gives another signature."""
    kinds = {}
    other = []
    for header, (kind, _source) in MODULES.items():
        for name, entries in modules[header].items():
            if name not in found:
                continue
            theirs = entries[0]
            if any(m == theirs[0] for m, _ in found[name]):
                kinds.setdefault(kind, []).append((header, name))
            else:
                other.append((header, name, found[name][0][1], theirs[1]))
    return kinds, other


def declared_order(kind):
    """Each module function's rank in its header, in the order of MODULES."""
    order = {}
    for header in (h for h, (k, _) in MODULES.items() if k == kind):
        with open(os.path.join(ROOT, header), encoding='utf-8') as source:
            for line in source:
                if '(' in line and not line.startswith(('/', ' ', '#')):
                    name = line.split('(')[0].split()[-1].lstrip('*&')
                    order.setdefault(name, len(order))
    return order


def judge(cxx, learner_file, keys, scratch, json_path=None, page_path=None, trace_path=None):
    modules = {}
    for header, (kind, source) in MODULES.items():
        flags = ['-DSORTED_LIST_ALLOCATE_AT_PLACE'] if kind == 'list' else []
        obj = os.path.join(scratch, os.path.basename(source) + '.probe.o')
        compile_object(cxx, os.path.join(ROOT, source), obj, flags)
        modules[header] = defined_functions(obj)
    # The file as both list programs' builds see it: a function it defines
    # for one of them alone is its own too.
    found, roots = {}, []
    for define in ('-DSORTED_LIST_ALLOCATE_AT_PLACE', '-DSORTED_LIST_SPLICE'):
        probe = os.path.join(scratch, 'learner%s.probe.o' % define)
        compile_object(cxx, learner_file, probe, [define], True, define.endswith('PLACE'))
        for name, entries in defined_functions(probe).items():
            known = found.setdefault(name, [])
            known += [e for e in entries if e not in known]
        roots += [name for kind, name in defined_symbols(probe)
                  if kind in 'BDCGS' and name in ('bvs', 'L') and name not in roots]
    if roots:
        raise Refused('%s defines %s, which the program defines: leave it out (declare it '
                      'extern where your code needs it)' % (learner_file, roots[0]))
    if 'main' in found:
        raise Refused('%s defines main: the program\'s main runs the keys, leave it out'
                      % learner_file)
    kinds, other = module_of(found, modules)
    if len(kinds) == 1:
        other = [o for o in other if MODULES[o[0]][0] in kinds]
    for header, name, yours, declared in other:
        print("%s: your %s is not the one %s declares: %s; the project's %s runs in its "
              "place" % (os.path.basename(learner_file), yours, header, declared, name))
    if not kinds:
        raise Refused('%s defines none of the functions of tree/tree.h, tree/stack.h or '
                      'sorted_list/sorted_list.h as they declare them' % learner_file)
    if len(kinds) > 1:
        raise Refused('%s defines functions of both the tree\'s and the list\'s modules'
                      % learner_file)
    kind = next(iter(kinds))
    if len(keys) > MOST_KEYS[kind]:
        raise Refused('at most %d keys for the %s' % (MOST_KEYS[kind], kind), 2)
    order = declared_order(kind)
    yours = sorted((name for _, name in kinds[kind]), key=lambda n: order.get(n, 99))
    others = sorted((name for header, (k, _) in MODULES.items() if k == kind
                     for name in modules[header] if name not in yours),
                    key=lambda n: order.get(n, 99))
    print('%s: yours: %s; the project\'s: %s' % (
        os.path.basename(learner_file), ', '.join(yours), ', '.join(others) or 'none'))
    differs = bool(other)
    facts = []
    traces = []
    tracing = page_path is not None or trace_path is not None
    untraced = None
    for program, flags in PROGRAMS[kind]:
        define = ['-DLEARNER_TREE' if kind == 'tree' else '-DLEARNER_LIST'] + flags
        harness = os.path.join(scratch, program + '.harness.o')
        compile_object(cxx, HARNESS, harness, define)
        project = []
        for header, (k, source) in MODULES.items():
            if k != kind:
                continue
            obj = os.path.join(scratch, program + '.' + os.path.basename(source) + '.o')
            compile_object(cxx, os.path.join(ROOT, source), obj, flags)
            project.append(obj)
        if kind == 'list':
            obj = os.path.join(scratch, program + '.vypis.o')
            compile_object(cxx, os.path.join(ROOT, 'sorted_list/chain_main.cpp'), obj,
                           ['-DCHAIN_MAIN_WITHOUT_MAIN'])
            extra = [obj]
        else:
            extra = []
        weak = []
        for obj in project:
            weakened = obj + '.weak.o'
            subprocess.run(['objcopy', '--weaken', obj, weakened], check=True, timeout=30)
            weak.append(weakened)
        mine_obj = os.path.join(scratch, program + '.learner.o')
        compile_object(cxx, learner_file, mine_obj, flags, True, False)
        # Each named as the program, which an assertion's message starts with.
        for whose in ('theirs', 'mine'):
            os.makedirs(os.path.join(scratch, whose), exist_ok=True)
        theirs_exe = os.path.join(scratch, 'theirs', program)
        mine_exe = os.path.join(scratch, 'mine', program)
        link(cxx, [harness] + extra + project, theirs_exe)
        link(cxx, [harness] + extra + [mine_obj] + weak, mine_exe)
        theirs = run_harness(theirs_exe, keys, scratch)
        mine = run_harness(mine_exe, keys, scratch)
        if tracing and untraced is None:
            try:
                traces.append(trace(mine_exe, keys, program, learner_file, kind, scratch))
            except Refused as refusal:
                untraced = refusal  # the verdict still said, then this
        addresses = [i['caller'] - 1 for i in mine.blocks.values()]
        addresses += [i['released'][1] - 1 for i in mine.blocks.values() if i['released']]
        if mine.stop:
            addresses += [mine.stop['pc'], mine.stop['pc'] - 1]
            addresses += [f - 1 for f in mine.stop['frames']] + mine.stop['frames']
        lines = Lines(mine_exe, addresses)
        judged_run = Judge(program, mine, theirs, learner_file, lines)
        said = judged_run.verdict()
        fact = judged_run.facts(said)
        facts.append(fact)
        on_page = ''
        if tracing and untraced is None and fact['first'] is not None:
            fact['first']['step'] = first_step(traces[-1], *judged_run.first)
            cut = traced_cut(traces[-1], judged_run, page_path is not None)
            if cut is not None:
                said[0] = fact['differences'][0] = cut
            if page_path is not None and fact['first']['step'] is not None:
                on_page = ': step %d of your page' % (fact['first']['step'] + 1)
        given = 'keys' if keys else '%s\'s keys' % program
        run_keys = ' '.join(str(k) for k in theirs.keys)
        if not said:
            print('%s: on %s %s, your run does what %s does.' % (program, given, run_keys,
                                                                 program))
        else:
            differs = True
            print('%s: on %s %s, your run differs: %s%s.' % (program, given, run_keys, said[0],
                                                             on_page))
            for more in said[1:]:
                print('%s: also: %s.' % (program, more))
    if other:
        print('%s: not judged, for another signature: %s' % (
            os.path.basename(learner_file), ', '.join(o[1] for o in other)))
    judged_facts = {'version': 1, 'file': os.path.basename(learner_file), 'yours': yours,
                    'projects': others, 'programs': facts}
    if json_path is not None:
        with open(json_path, 'w', encoding='utf-8') as out:
            json.dump(judged_facts, out, ensure_ascii=False, indent=1)
            out.write('\n')
    if untraced is not None:
        raise untraced
    if trace_path is not None:
        with open(trace_path, 'w', encoding='utf-8') as out:
            json.dump(traces, out, ensure_ascii=False, separators=(',', ':'))
            out.write('\n')
    if page_path is not None:
        write_page = page_writer()
        write_page(page_path, judged_facts, traces)
        print('%s: your page is %s' % (os.path.basename(learner_file), page_path))
    return 3 if differs else 0


def page_writer():
    """learner/page.py's write_page, or a refusal where it is not there."""
    try:
        from page import write_page  # pylint: disable=import-outside-toplevel
    except ImportError as missing:
        raise Refused('--page needs learner/page.py, which is not there (%s)' % missing) \
            from missing
    return write_page


def parse_key(word):
    try:
        key = int(word, 10)
    except ValueError:
        return None
    if word.strip() != word or word.startswith('+') or not -2**31 <= key < 2**31:
        return None
    return key


def main(argv):
    cxx = os.environ.get('CXX', 'g++')
    json_path = page_path = trace_path = None
    rest = []
    for word in argv[1:]:
        if word.startswith('--cxx='):
            cxx = word[len('--cxx='):]
        elif word.startswith('--json='):
            json_path = word[len('--json='):]
        elif word.startswith('--page='):
            page_path = word[len('--page='):]
        elif word.startswith('--trace='):
            trace_path = word[len('--trace='):]
        elif word in ('-h', '--help'):
            print(__doc__.strip())
            return 0
        else:
            rest.append(word)
    if not rest:
        print('usage: learner/judge.py [--cxx=COMPILER] [--json=OUT] [--page=OUT.html] '
              '[--trace=OUT] FILE [KEY...]', file=sys.stderr)
        return 2
    learner_file, words = rest[0], rest[1:]
    keys = [parse_key(w) for w in words]
    if None in keys:
        print('judge: %r is not a key (an integer of 32 bits)' % words[keys.index(None)][:60],
              file=sys.stderr)
        return 2
    if not os.path.isfile(learner_file):
        print('judge: %r is no file' % learner_file[:60], file=sys.stderr)
        return 2
    if not sys.platform.startswith('linux'):
        print('judge: runs on Linux only (it reads the run with signals and addr2line)',
              file=sys.stderr)
        return 1
    if (page_path is not None or trace_path is not None) and shutil.which('gdb') is None:
        print('judge: --page and --trace need gdb (Debian: gdb), which is not installed',
              file=sys.stderr)
        return 1
    if page_path is not None:
        try:
            page_writer()
        except Refused as refusal:
            print('judge: %s' % refusal, file=sys.stderr)
            return refusal.status
    with tempfile.TemporaryDirectory(prefix='judge-') as scratch:
        try:
            return judge(cxx, learner_file, keys, scratch, json_path, page_path, trace_path)
        except Refused as refusal:
            print('judge: %s' % refusal, file=sys.stderr)
            return refusal.status


if __name__ == '__main__':
    sys.exit(main(sys.argv))

"""The line-by-line run of a learner's harness build, read under gdb.

    LEARNER_TRACE='{"exe": ..., "keys": [...], ...}' \
        gdb -batch -nx -q -x learner/trace.py

A gdb Python script: it runs the harness build that learner/judge.py links
(the `mine` executable) once, over the keys, and writes the run as the JSON
object doc/learner-trace.md describes into the file "out" of LEARNER_TRACE,
an object of: "exe" the build, "keys" the keys given (none: the program's
own), "program" its name, "learner" the learner's file, "project" the
project's module files whose lines are steps too, "root" the global that
holds the structure (bvs or L), "out" the JSON's file, "scratch" a folder
of its own for the run's output, standard error and events.

Each address of those files' line tables where a line starts is a
breakpoint whose stop() reads the step and returns False, so the run goes
on at once: less each function's entry (whose arguments are not stored
yet: the first stop of a call is past its prologue, as gdb's `break
FUNCTION` places it), each address that only goes on with the line before
it, and a jump to the line's own test. A line goes on as one step in the
same call (after a call it makes returns, say); a loop's next round, whose
address goes back, is a step of its own. At
each stop: the line, from a table made once; the calls, kept as a stack of
their own by each frame's canonical frame address (the caller's stack
pointer, one frame unwound), so that a deep recursion is not unwound at
every line; the innermost call's arguments and its locals declared by the
line, read through gdb; the output's bytes (the harness's standard output
is a file, unbuffered); the harness's events on descriptor 3 (a file too),
for the phases and the blocks; each live block's bytes, read through
/proc/PID/mem in one pread a block, kept where they changed; the root.

The run ends at its exit, at the harness's own stop() (a signal its handler
caught, its clock, its output's limit, a bad free), or at a bound of the
tracer's: MOST_STEPS steps, MOST_DEPTH calls deep, MOST_SECONDS of the clock
or MOST_OUTPUT bytes of output. Anything gdb itself cannot do ends the
script with a line on standard error and status 1.
"""

import bisect
import json
import os
import struct
import sys
import time

import gdb  # pylint: disable=import-error

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from judge import text, ROOT  # noqa: E402  pylint: disable=wrong-import-position

MOST_STEPS = 20000   # a correct run of 40 keys in a chain takes some 5000 to 6200
MOST_DEPTH = 200     # calls of the traced files, one inside the other
MOST_SECONDS = 60    # of the clock: the steps' bound comes first, at some 6 s
MOST_OUTPUT = 16384   # a correct run of 40 keys writes at most some 4 KiB
HARNESS_OUTPUT = 65536  # the harness's own limit (RLIMIT_FSIZE)
SIGNALS = ('SIGSEGV', 'SIGBUS', 'SIGFPE', 'SIGILL', 'SIGABRT', 'SIGXFSZ', 'SIGPROF',
           'SIGUSR1')


class Call:
    """A call of a traced function: its frame's address, its function, the
    line it is at and the address it last stopped at."""
    __slots__ = ('cfa', 'function', 'file', 'line', 'pc', 'lines')

    def __init__(self, cfa, function, file, line):
        self.cfa, self.function, self.file, self.line = cfa, function, file, line
        self.pc = None
        self.lines = set()  # the lines it has been on


def short_name(name):
    """A function's name as its file writes it, without its parameters and
    without the anonymous namespace: "tree_put", "level_of"."""
    if not name:
        return '?'
    if name.endswith(')'):
        depth = 0
        for at in range(len(name) - 1, -1, -1):
            depth += {')': 1, '(': -1}.get(name[at], 0)
            if depth == 0:
                name = name[:at]
                break
    return name.replace('(anonymous namespace)::', '') or '?'


class Tracer:
    def __init__(self, config):
        self.config = config
        self.scratch = config['scratch']
        self.out_path = os.path.join(self.scratch, 'trace.output')
        self.err_path = os.path.join(self.scratch, 'trace.errors')
        self.events_path = os.path.join(self.scratch, 'trace.events')
        self.sources = {}     # full path -> the key of sources
        self.lines = {}       # breakpoint pc -> (file key, line, function)
        self.symbols = {}     # pc -> [(name, type text, pointer?, symbol, argument?)]
        self.steps = []
        self.blocks = []      # in the harness's order, numbered from 1
        self.live = {}        # block number -> its last bytes
        self.phases = []
        self.calls = []
        self.end = None
        self.events = b''
        self.events_fd = None
        self.memory_fd = None
        self.root_address = None
        self.root = None
        self.last_events = 0
        self.started = None
        self.types = {}
        self.fields = {}
        self.decoders = {}
        self.most_steps = int(config.get('most_steps', MOST_STEPS))
        # Every address of a line a breakpoint: the same steps, more stops
        # (the tests compare the two).
        self.every_address = bool(config.get('every_address', False)) or \
            os.environ.get('LEARNER_TRACE_EVERY_ADDRESS') == '1'
        self.jumps = {}       # pc -> the target of its unconditional jump

    # ------------------------------------------------------------ setting up

    def key_of(self, path):
        path = os.path.realpath(path)
        if path in self.sources:
            return self.sources[path]
        if path.startswith(ROOT + os.sep):
            return os.path.relpath(path, ROOT)
        return os.path.basename(path)

    def load(self):
        gdb.execute('set pagination off')
        gdb.execute('set breakpoint always-inserted on')
        gdb.execute('set confirm off')
        gdb.execute('set print elements 40')
        gdb.execute('set print repeats 10')
        gdb.execute('file ' + self.config['exe'], to_string=True)
        for path in self.config['project']:
            full = os.path.realpath(os.path.join(ROOT, path))
            self.sources[full] = path
        learner = os.path.realpath(self.config['learner'])
        self.sources[learner] = os.path.basename(learner)  # the project's own file too
        self.texts = {}
        for full, key in self.sources.items():
            with open(full, encoding='utf-8', errors='replace') as source:
                self.texts[key] = source.read()
        self.break_on_lines()
        self.read_types()
        stop_at = HarnessStop(self)
        stop_at.silent = True

    def symtab_of(self, full):
        """The symbol table of a file, found by the first of its lines that has
        code."""
        count = self.texts[self.sources[full]].count('\n') + 1
        for line in range(1, count + 1):
            try:
                _, sals = gdb.decode_line('%s:%d' % (full, line))
            except gdb.error:
                continue
            for sal in sals or ():
                if sal.symtab is not None and os.path.realpath(sal.symtab.fullname()) == full:
                    return sal.symtab
        return None

    def break_on_lines(self):
        """A breakpoint at each address where a line of the traced files
        starts: the line table's addresses, less each function's entry and
        less each address that only goes on with the line before it (the
        next address of the same line, reached from no other line's branch),
        since gdb's cost is by stop, not by step."""
        entries = set()
        for full in self.sources:
            symtab = self.symtab_of(full)
            if symtab is None:
                continue  # a file of no code in this build
            for entry in symtab.linetable():
                if entry.line > 0:
                    entries.add(entry.pc)
        functions = {}  # entry pc -> (its function, its addresses)
        for pc in sorted(entries):
            block = gdb.block_for_pc(pc)
            while block is not None and block.function is None:
                block = block.superblock
            if block is None:
                continue
            functions.setdefault(block.start, (block, []))[1].append(pc)
        try:
            architecture = gdb.selected_inferior().architecture()
        except AttributeError:  # a gdb before 12: every address, the same steps
            architecture = None
            self.every_address = True
        for start, (block, pcs) in functions.items():
            line_at = {}
            for pc in pcs:
                sal = gdb.find_pc_line(pc)
                line_at[pc] = (sal, sal.line)
            branched_from, jumps = self.branches(architecture, block.start, block.end, pcs,
                                                 line_at)
            kept = []
            previous = None
            for pc in pcs:
                sal, line = line_at[pc]
                if pc == start:
                    previous = None  # the entry: its arguments are not stored yet
                    continue
                goes_on = previous is not None and line_at[previous][1] == line
                previous = pc
                if goes_on and not self.every_address and \
                        not branched_from.get(pc, set()) - {line}:
                    continue
                if sal.symtab is None or line <= 0:
                    continue
                kept.append(pc)
            self.jumps.update(jumps)
            for pc in kept:
                target = jumps.get(pc)
                if not self.every_address and target in kept and target != pc and \
                        line_at[target][1] == line_at[pc][1]:
                    continue  # a jump to the line's own test: the test is the step
                sal, line = line_at[pc]
                full = os.path.realpath(sal.symtab.fullname())
                if full not in self.sources:
                    continue
                self.lines[pc] = (self.sources[full], line, short_name(block.function.name))
                LineStop(self, pc)

    @staticmethod
    def branches(architecture, start, end, pcs, line_at):
        """The lines that branch to each address of a function, {pc: lines},
        and the addresses whose instruction is an unconditional jump, {pc:
        its target}, read off its instructions (a call's target is no
        branch)."""
        ordered = sorted(pcs)
        found, jumps = {}, {}
        if architecture is None:
            return found, jumps
        for instruction in architecture.disassemble(start, end - 1):
            words = instruction['asm'].split()
            if not words or words[0].startswith('call') or words[0].startswith('bl'):
                continue
            for word in words[1:]:
                word = word.strip(',#')
                if not word.startswith('0x'):
                    continue
                try:
                    target = int(word, 16)
                except ValueError:
                    continue
                if target in line_at:
                    at = bisect.bisect_right(ordered, instruction['addr']) - 1
                    line = line_at[ordered[at]][1] if at >= 0 else 0
                    found.setdefault(target, set()).add(line)
                    if words[0] in ('jmp', 'jmpq', 'b') and instruction['addr'] in line_at:
                        jumps[instruction['addr']] = target
                break
        return found, jumps

    def read_types(self):
        """The structs the blocks are drawn as, with their fields, from gdb's
        types; size -> name."""
        names = ('tree_node', 'stack_item') if self.config['root'] == 'bvs' else ('list_item',)
        for name in names:
            try:
                kind = gdb.lookup_type(name)
            except gdb.error:
                continue
            fields, decode = [], []
            for field in kind.fields():
                offset = field.bitpos // 8
                pointer = field.type.strip_typedefs().code == gdb.TYPE_CODE_PTR
                shown = 'pointer' if pointer else str(field.type.strip_typedefs())
                fields.append([field.name, offset, shown])
                size = field.type.sizeof
                code = {1: 'b', 2: 'h', 4: 'i', 8: 'q'}.get(size, None)
                if pointer:
                    code = 'Q' if size == 8 else 'I'
                elif code is not None and field.type.strip_typedefs().is_signed is False:
                    code = code.upper()
                decode.append((offset, code, size))
            self.types[str(kind.sizeof)] = name
            self.fields[name] = fields
            self.decoders[kind.sizeof] = decode

    # ------------------------------------------------------------ running

    def run(self):
        for name in SIGNALS:
            gdb.execute('handle %s nostop noprint pass' % name, to_string=True)
        for path in (self.out_path, self.err_path, self.events_path):
            open(path, 'wb').close()
        self.events_fd = os.open(self.events_path, os.O_RDONLY)
        self.out_fd = os.open(self.out_path, os.O_RDONLY)
        arguments = ' '.join(str(int(k)) for k in self.config['keys'])
        self.started = time.monotonic()
        gdb.events.exited.connect(self.exited)
        gdb.execute('run %s </dev/null >%s 2>%s 3>%s' % (
            arguments, quote(self.out_path), quote(self.err_path), quote(self.events_path)),
            to_string=True)
        if gdb.selected_inferior().pid:
            # Stopped by a bound of the tracer's, by the harness's stop(), or
            # by a signal gdb stopped at: ended here.
            if self.end is None:
                self.end = self.stopped_by_gdb()
            try:
                gdb.execute('kill', to_string=True)
            except gdb.error:
                pass
        self.read_events()
        if self.end is None:
            self.end = {'why': 'exit', 'status': None}

    def stopped_by_gdb(self):
        """The end of a run that gdb stopped itself: a signal of none of
        SIGNALS, at the innermost line of the traced files."""
        file, line = self.innermost_traced(gdb.newest_frame())
        try:
            number = int(gdb.parse_and_eval('$_siginfo.si_signo'))
        except gdb.error:
            return {'why': 'abort', 'file': file, 'line': line,
                    'message': 'stopped by gdb'}
        address = None  # a fault's alone
        if signal_name(number) in ('SIGSEGV', 'SIGBUS'):
            address = int(gdb.parse_and_eval('$_siginfo._sifields._sigfault.si_addr'))
        return {'why': 'signal', 'signal': signal_name(number), 'file': file, 'line': line,
                'address': address}

    def exited(self, event):
        if self.end is None:
            status = getattr(event, 'exit_code', None)
            self.end = {'why': 'exit', 'status': status}

    def output_bytes(self):
        return os.fstat(self.out_fd).st_size

    def read_events(self):
        """The harness's events written since the last stop: phases, blocks
        allocated and released, at the step about to be recorded."""
        while True:
            data = os.read(self.events_fd, 65536)
            if not data:
                break
            self.events += data
        at = len(self.steps)
        while True:
            end = self.events.find(b'\n', self.last_events)
            if end < 0:
                break
            words = self.events[self.last_events:end].decode('ascii', 'replace').split()
            self.last_events = end + 1
            if not words:
                continue
            if words[0] == 'phase':
                self.phases.append({'phase': words[1], 'key': int(words[2]), 'step': at})
            elif words[0] == 'alloc':
                number, size = int(words[1]), int(words[2])
                caller, address = int(words[3], 16), int(words[4], 16)
                self.blocks.append({'address': address, 'size': size, 'allocated': at,
                                    'released': None, 'at': self.place(caller - 1)})
                self.live[number] = None
            elif words[0] == 'free':
                number = int(words[1])
                if 0 < number <= len(self.blocks):
                    self.blocks[number - 1]['released'] = at
                self.live.pop(number, None)

    def place(self, pc):
        sal = gdb.find_pc_line(pc)
        block = gdb.block_for_pc(pc)
        while block is not None and block.function is None:
            block = block.superblock
        function = short_name(block.function.name) if block is not None else '?'
        if sal.symtab is None:
            return {'file': None, 'line': 0, 'function': function}
        return {'file': self.key_of(sal.symtab.fullname()), 'line': sal.line,
                'function': function}

    # ------------------------------------------------------------ a step

    def read_memory(self, address, size):
        if self.memory_fd is None:
            self.memory_fd = os.open('/proc/%d/mem' % gdb.selected_inferior().pid, os.O_RDONLY)
        try:
            return os.pread(self.memory_fd, size, address)
        except OSError:
            return None

    def fields_of(self, data):
        decode = self.decoders.get(len(data))
        if decode is None:
            return data.hex()
        values = []
        for offset, code, size in decode:
            if code is None:
                values.append(data[offset:offset + size].hex())
            else:
                values.append(struct.unpack_from('<' + code, data, offset)[0])
        return values

    def memory(self):
        changed = {}
        for number in self.live:
            block = self.blocks[number - 1]
            data = self.read_memory(block['address'], block['size'])
            if data is None or data == self.live[number]:
                continue
            self.live[number] = data
            changed[str(block['address'])] = self.fields_of(data)
        return changed

    def globals(self):
        """The global that holds the structure, by its address: {"bvs":
        ADDRESS}, none where the build has no such symbol."""
        address = self.root_symbol()
        return {self.config['root']: address} if address else {}

    def root_symbol(self):
        """The address of bvs or L (0: none), looked up once."""
        if self.root_address is None:
            symbol = gdb.lookup_global_symbol(self.config['root'])
            if symbol is None:
                symbol = gdb.lookup_static_symbol(self.config['root'])
            self.root_address = int(symbol.value().address) if symbol is not None else 0
        return self.root_address

    def read_root(self):
        if not self.root_symbol():
            return None
        data = self.read_memory(self.root_address, 8)
        return struct.unpack('<Q', data)[0] if data else None

    def variables(self, frame, pc, line, again):
        """The arguments, then the locals in scope at line: those declared
        above it, and those it declares where the call has been on it
        before (a loop's round), not on its first run, which makes them."""
        listed = self.symbols.get(pc)
        if listed is None:
            listed = []
            arguments, local = [], []
            try:
                block = frame.block()
            except RuntimeError:
                block = None
            seen = set()
            while block is not None and not block.is_global and not block.is_static:
                for symbol in block:
                    if not (symbol.is_argument or symbol.is_variable) or symbol.name in seen:
                        continue
                    if not symbol.is_argument and symbol.line > line:
                        continue  # declared below the line: not yet in scope
                    seen.add(symbol.name)
                    kind = symbol.type
                    pointer = kind.strip_typedefs().code == gdb.TYPE_CODE_PTR
                    entry = (symbol.name, str(kind), pointer, symbol)
                    (arguments if symbol.is_argument else local).append(entry)
                if block.function is not None:
                    break
                block = block.superblock
            local.sort(key=lambda e: e[3].line)
            listed = arguments + local
            self.symbols[pc] = listed
        values = []
        for name, kind, pointer, symbol in listed:
            if not symbol.is_argument and symbol.line == line and not again:
                continue
            try:
                value = symbol.value(frame)
                if pointer:
                    values.append({'name': name, 'type': kind, 'pointer': int(value)})
                else:
                    values.append({'name': name, 'type': kind, 'text': str(value)})
            except (gdb.error, gdb.MemoryError, RuntimeError) as error:
                values.append({'name': name, 'type': kind, 'text': '<%s>' % error})
        return values

    def stop_at_line(self, pc):
        """A breakpoint of a line: the step, or the previous one updated when
        the same call's line goes on at a later address. True stops the run
        (a bound reached)."""
        frame = gdb.newest_frame()
        file, line, function = self.lines[pc]
        older = frame.older()
        cfa = int(older.read_register('sp')) if older is not None else 0
        new_call = True
        while self.calls and self.calls[-1].cfa < cfa:
            self.calls.pop()
        if self.calls and self.calls[-1].cfa == cfa:
            if self.calls[-1].function == function:
                new_call = False
            else:
                self.calls.pop()
        if new_call:
            self.calls.append(Call(cfa, function, file, line))
        call = self.calls[-1]
        if (not new_call and call.pc is not None and call.line == line and
                (pc > call.pc or self.jumps.get(call.pc) == pc)):
            # The same line of the same call at a later address (the rest of
            # the line after a call returns included), or at its own test by
            # a jump: the same step, which stays as the line found the run at
            # its start; what the line did shows at the next step.
            call.pc = pc
            return False
        call.pc = pc
        self.read_events()
        call.line = line
        again = line in call.lines
        call.lines.add(line)
        step = {'file': file, 'line': line,
                'calls': [{'function': c.function, 'file': c.file, 'line': c.line}
                          for c in self.calls],
                'variables': self.variables(frame, pc, line, again),
                'output': self.output_bytes()}
        self.steps.append(step)
        self.read_state(step)
        if len(self.calls) > MOST_DEPTH:
            # Named by the call that went a level too deep: the recursing line.
            caller = self.calls[-2]
            self.end = {'why': 'depth', 'most': MOST_DEPTH, 'file': caller.file,
                        'line': caller.line}
            return True
        if len(self.steps) >= self.most_steps:
            self.end = {'why': 'steps', 'most': self.most_steps, 'file': file, 'line': line}
            return True
        if step['output'] > MOST_OUTPUT:
            # Named by the line that wrote past the bound: the step before.
            wrote = self.steps[-2] if len(self.steps) > 1 else step
            self.end = {'why': 'output', 'most': MOST_OUTPUT, 'file': wrote['file'],
                        'line': wrote['line']}
            return True
        if time.monotonic() - self.started > MOST_SECONDS:
            self.end = {'why': 'seconds', 'most': MOST_SECONDS, 'file': file, 'line': line}
            return True
        return False

    def read_state(self, step):
        changed = self.memory()
        if changed:
            step['memory'] = changed
        root = self.read_root()
        if root is not None and root != self.root:
            self.root = root
            step['root'] = root

    def innermost_traced(self, frame):
        """The innermost frame of a traced file at or above frame: its file
        and line."""
        while frame is not None:
            sal = frame.find_sal()
            if sal.symtab is not None:
                full = os.path.realpath(sal.symtab.fullname())
                if full in self.sources:
                    return self.sources[full], sal.line
            frame = frame.older()
        return None, 0

    def harness_stopped(self):
        """The harness's stop(): why the run ends, where and with which
        address, read from its arguments; the frames above it are unwound
        through its signal handler to the line that faulted."""
        frame = gdb.newest_frame()
        why = frame.read_var('why').string()
        number = int(frame.read_var('signal'))
        address = int(frame.read_var('address'))
        pc = int(frame.read_var('pc'))
        file, line = self.innermost_traced(frame)
        if file is None and pc:
            place = self.place(pc - 1)
            file, line = place['file'], place['line']
        self.read_events()
        if why in ('signal', 'stack'):
            name = signal_name(number)
            if name == 'SIGABRT':
                self.end = {'why': 'abort', 'file': file, 'line': line,
                            'message': self.last_error_line()}
            else:
                self.end = {'why': 'signal', 'signal': name, 'file': file, 'line': line,
                            'address': address if name in ('SIGSEGV', 'SIGBUS') else None}
        elif why == 'time':
            self.end = {'why': 'seconds', 'most': 2, 'file': file, 'line': line}
        elif why == 'clock':
            self.end = {'why': 'seconds', 'most': MOST_SECONDS, 'file': file, 'line': line}
        elif why == 'output':
            self.end = {'why': 'output', 'most': HARNESS_OUTPUT, 'file': file, 'line': line}
        elif why == 'free':
            self.end = {'why': 'abort', 'file': file, 'line': line,
                        'message': 'free() of a block released before, or of no block'}
        else:
            self.end = {'why': 'abort', 'file': file, 'line': line,
                        'message': 'stopped: %s' % why}
        return True

    def last_error_line(self):
        try:
            with open(self.err_path, 'rb') as errors:
                said = errors.read(4096).strip().split(b'\n')
        except OSError:
            return ''
        return text(said[-1]) if said and said[-1] else ''

    # ------------------------------------------------------------ the result

    def result(self):
        with open(self.out_path, 'rb') as out:
            output = out.read(HARNESS_OUTPUT + 1)
        keys = self.config['keys']
        if not keys:
            first = self.events.split(b'\n', 1)[0].decode('ascii', 'replace').split()
            keys = [int(w) for w in first[1:]] if first and first[0] == 'keys' else []
        return {'version': 1, 'program': self.config['program'], 'keys': keys,
                'sources': {key: self.texts[key] for key in sorted(self.texts)},
                'yours': os.path.basename(os.path.realpath(self.config['learner'])),
                'types': self.types, 'fields': self.fields, 'blocks': self.blocks,
                'phases': self.phases, 'steps': self.steps, 'output': text(output),
                'end': self.end, 'globals': self.globals()}


class LineStop(gdb.Breakpoint):
    def __init__(self, tracer, pc):
        super().__init__('*0x%x' % pc, internal=True)
        self.silent = True
        self.tracer = tracer
        self.pc = pc

    def stop(self):
        return self.tracer.stop_at_line(self.pc)


class HarnessStop(gdb.Breakpoint):
    def __init__(self, tracer):
        super().__init__("'(anonymous namespace)::stop'", internal=True)
        self.tracer = tracer

    def stop(self):
        return self.tracer.harness_stopped()


def quote(path):
    return "'" + path.replace("'", "'\\''") + "'"


def signal_name(number):
    import signal  # pylint: disable=import-outside-toplevel
    try:
        return signal.Signals(number).name
    except ValueError:
        return 'signal %d' % number


def main():
    config = json.loads(os.environ['LEARNER_TRACE'])
    tracer = Tracer(config)
    try:
        tracer.load()
        tracer.run()
    except gdb.error as error:
        sys.stderr.write('trace: gdb: %s\n' % error)
        gdb.execute('quit 1')
    with open(config['out'], 'w', encoding='utf-8') as out:
        json.dump(tracer.result(), out, ensure_ascii=False, separators=(',', ':'))
        out.write('\n')


main()

// A lighting program as the tests see one: the third-party OpenRGB SDK client (npm package
// openrgb-sdk) driven by commands on stdin, one JSON line on stdout for each.
//   connect PORT | list | direct DEVICE R G B | mode DEVICE NAME update|save
//   wait-update MS | quit
'use strict';
const readline = require('readline');
const {Client} = require('openrgb-sdk');

let client = null;
let updates = 0;

function say(object) { process.stdout.write(JSON.stringify(object) + '\n'); }

function describe(device) {
    return {
        name: device.name,
        type: device.type,
        vendor: device.vendor,
        version: device.version,
        activeMode: device.activeMode,
        modes: device.modes.map((m) => m.name),
        zones: device.zones.map((z) => ({
                                    name: z.name,
                                    type: z.type,
                                    leds: z.ledsCount,
                                    height: z.matrix ? z.matrix.height : 0,
                                    width: z.matrix ? z.matrix.width : 0,
                                })),
        leds: device.leds.map((l) => l.name),
    };
}

async function run(words) {
    switch (words[0]) {
        case 'connect':
            client = new Client('marlo-gear tests', Number(words[1]), '127.0.0.1');
            client.on('deviceListUpdated', () => ++updates);
            client.on('error', () => {});
            await client.connect(2000);
            // The library hands on a notice only while it waits for an answer: it is kept
            // waiting for the notice itself, so that it hears it whenever it comes.
            client.readMessage(100).catch(() => {});
            return {connected: true, version: client.protocolVersion};
        case 'list': {
            const devices = await client.getAllControllerData();
            return {controllers: devices.map(describe)};
        }
        case 'direct': {
            const device = Number(words[1]);
            const data = await client.getControllerData(device);
            const colour = {red: Number(words[2]), green: Number(words[3]), blue: Number(words[4])};
            client.setCustomMode(device);
            client.updateLeds(device, data.leds.map(() => colour));
            return {sent: data.leds.length};
        }
        case 'mode': {
            const device = Number(words[1]);
            if (words[3] === 'save') {
                await client.saveMode(device, words[2]);
            } else {
                await client.updateMode(device, words[2]);
            }
            return {mode: words[2]};
        }
        case 'wait-update': {
            const end = Date.now() + Number(words[1]);
            while (updates === 0 && Date.now() < end) {
                await new Promise((resolve) => setTimeout(resolve, 20));
            }
            const seen = updates;
            updates = 0;
            return {updated: seen > 0};
        }
        case 'quit':
            if (client) {
                client.disconnect();
            }
            setTimeout(() => process.exit(0), 100);
            return {quit: true};
        default:
            return {error: 'unknown command ' + words[0]};
    }
}

const lines = readline.createInterface({input: process.stdin});
let queue = Promise.resolve();
lines.on('line', (line) => {
    const words = line.trim().split(/\s+/);
    queue = queue.then(
        () =>
            run(words).then(say, (error) => say({error: String(error && error.message || error)})));
});
lines.on('close', () => queue.then(() => process.exit(0)));

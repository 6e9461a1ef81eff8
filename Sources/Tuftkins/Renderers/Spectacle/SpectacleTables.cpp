#include "Renderers/Spectacle/SpectacleTables.h"

namespace {

std::string tableKey(std::int64_t key)
{
    return std::to_string(key);
}

const std::string& tableKey(const std::string& key)
{
    return key;
}

// One visit per part of every entry of a table; a part that is not there is skipped.
template <class Table, class Parts>
void visitTable(const SpectacleTables::Visitor& visit, std::string_view table, const Table& entries, Parts parts)
{
    for (const auto& [key, entry] : entries)
        parts(entry, [&, &key = key](std::string_view part, const SpectacleTables::LayerRef& layer) {
            if (layer)
                visit(table, tableKey(key), part, layer);
        });
}

template <class Table>
void visitPlain(const SpectacleTables::Visitor& visit, std::string_view table, const Table& entries)
{
    visitTable(visit, table, entries, [](const auto& layer, auto&& one) { one({}, layer); });
}

template <class Table>
void visitLayerField(const SpectacleTables::Visitor& visit, std::string_view table, const Table& entries)
{
    visitTable(visit, table, entries, [](const auto& entry, auto&& one) { one({}, entry.layer); });
}

void visitList(const SpectacleTables::Visitor& visit, std::string_view table,
               const std::vector<SpectacleTables::LayerRef>& layers)
{
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i])
            visit(table, std::to_string(i), {}, layers[i]);
}

void visitSingle(const SpectacleTables::Visitor& visit, std::string_view table, const SpectacleTables::LayerRef& layer)
{
    if (layer)
        visit(table, {}, {}, layer);
}

}  // namespace

void SpectacleTables::visitLayers(const Visitor& visit) const
{
    visitTable(visit, "plants", plants, [](const PlantLayer& p, auto&& one) {
        one({}, p.layer);
        one("glow", p.glow);
    });
    visitLayerField(visit, "brackets", brackets);
    visitTable(visit, "podLayers", podLayers, [](const Pod& p, auto&& one) {
        one("branch", p.branch);
        one("pod", p.pod);
        one("rope", p.rope);
    });
    visitSingle(visit, "liftLayer", liftLayer);
    visitLayerField(visit, "carryLayers", carryLayers);
    visitSingle(visit, "swingLayer", swingLayer);
    visitList(visit, "cornerBranchLayers", cornerBranchLayers);
    visitList(visit, "cornerStumpLayers", cornerStumpLayers);
    visitPlain(visit, "fireflyLayers", fireflyLayers);
    visitLayerField(visit, "moodLayers", moodLayers);
    visitLayerField(visit, "propLayers", propLayers);
    visitLayerField(visit, "seedlingLayers", seedlingLayers);
    visitLayerField(visit, "gardenLayers", gardenLayers);
    visitTable(visit, "summaryLayers", summaryLayers, [](const Summary& s, auto&& one) {
        one("board", s.board);
        one("text", s.text);
    });
    visitTable(visit, "topStructureLayers", topStructureLayers, [](const TopStructure& s, auto&& one) {
        one("art", s.art);
        one("ropes", s.ropes);
    });
    if (notchLayers) {
        visitSingle(visit, "notchLayers.house", notchLayers->house);
        visitSingle(visit, "notchLayers.hammock", notchLayers->hammock);
        visitSingle(visit, "notchLayers.ropes", notchLayers->ropes);
    }
    visitTable(visit, "houses", houses, [](const House& h, auto&& one) {
        one({}, h.layer);
        one("ground", h.ground);
    });
    visitLayerField(visit, "bridgeLayers", bridgeLayers);
    visitLayerField(visit, "stairLayers", stairLayers);
    visitTable(visit, "railLayers", railLayers, [](const Rail& r, auto&& one) {
        one("rail", r.rail);
        one("cart", r.cart);
    });
    visitTable(visit, "zipLayers", zipLayers, [](const Zip& z, auto&& one) {
        one("line", z.line);
        one("top", z.top);
        one("bottom", z.bottom);
    });
    visitTable(visit, "routeLayers", routeLayers, [](const Route& r, auto&& one) { one({}, r.line); });
    visitPlain(visit, "pulleyLayers", pulleyLayers);
    visitLayerField(visit, "chestLayers", chestLayers);
    visitPlain(visit, "flagLayers", flagLayers);
    visitLayerField(visit, "stackLayers", stackLayers);
    visitLayerField(visit, "signLayers", signLayers);
    visitLayerField(visit, "mossLayers", mossLayers);
    visitLayerField(visit, "planLayers", planLayers);
    visitLayerField(visit, "packLayers", packLayers);
    visitLayerField(visit, "snowLayers", snowLayers);
    visitLayerField(visit, "snowmanLayers", snowmanLayers);
    visitPlain(visit, "leafLayers", leafLayers);
    visitTable(visit, "ropes", ropes, [](const Rope& r, auto&& one) {
        one("line", r.line);
        one("hook", r.hook);
    });
    visitLayerField(visit, "pennants", pennants);
    visitList(visit, "balls", balls);
    visitPlain(visit, "shards", shards);
    visitSingle(visit, "emitter", emitter);
    visitPlain(visit, "gliders", gliders);
    for (std::size_t i = 0; i < spirits.size(); ++i)
        if (spirits[i].layer)
            visit("spirits", std::to_string(i), {}, spirits[i].layer);
    visitSingle(visit, "pot", pot);
    visitSingle(visit, "kiteLayer", kiteLayer);
    visitSingle(visit, "kiteString", kiteString);
    if (pathLayer)
        visitSingle(visit, "pathLayer", pathLayer->layer);
    visitSingle(visit, "merchantLayer", merchantLayer);
    visitSingle(visit, "ferryLayer", ferryLayer);
}

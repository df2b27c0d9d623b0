#include "NameTreeWalk.h"

#include "HeldObject.h"
#include "PdfLog.h"
#include "input_bounds.h"

#include <QByteArray>
#include <QSet>

#include <memory>
#include <vector>

namespace {

void walkTree(PdfParser* reader, PdfObject* root, const char* context, const char* leafKey,
              const std::function<void(PdfArray*)>& onNames,
              const std::function<void(PdfDictionary*)>& onPlain)
{
    if (!root)
        return;
    auto log = [context](const char* what) {
        pdfLog((QByteArray(context) + ": " + what).constData());
    };
    struct Node {
        PdfObject* obj;
        int depth;
    };
    QSet<int> seen;
    if (root->GetObjectNumber() > 0)
        seen.insert(root->GetObjectNumber());
    // Every resolved node stays alive until the walk ends: the direct
    // children of a node point into it.
    std::vector<std::unique_ptr<HeldObject>> held;
    std::vector<Node> stack{{root, 0}};
    int visited = 0;
    bool loopLogged = false, depthLogged = false;

    auto push = [&](PdfObject* value, int depth) {
        if (!value)
            return;
        auto h = std::make_unique<HeldObject>(HeldObject::link(reader, value));
        PdfObject* obj = h->get();
        if (!obj)
            return;
        const int n = obj->GetObjectNumber();
        if (value->IsReference() && n > 0) {
            if (seen.contains(n)) {
                if (!loopLogged)
                    log("name tree node met twice: skipped.");
                loopLogged = true;
                return;
            }
            seen.insert(n);
        }
        if (depth > bounds::kMaxTreeDepth) {
            if (!depthLogged)
                log("name tree too deep: cut.");
            depthLogged = true;
            return;
        }
        held.push_back(std::move(h));
        stack.push_back({obj, depth});
    };

    while (!stack.empty()) {
        const Node node = stack.back();
        stack.pop_back();
        if (++visited > bounds::kMaxNameTreeNodes) {
            log("name tree too large: cut.");
            return;
        }
        PdfObject* n = node.obj;
        if (n->GetTag() == PdfTypeArray) {
            const PdfArray* a = static_cast<PdfArray*>(n);
            // Pushed last to first, so the first element is walked first.
            for (int i = a->GetSize() - 1; i >= 0; --i)
                push(a->At(i), node.depth + 1);
            continue;
        }
        if (n->GetTag() != PdfTypeDictionary)
            continue;
        auto* dict = static_cast<PdfDictionary*>(n);
        if (PdfObject* kids = dict->Get("Kids")) {
            push(kids, node.depth);
            continue;
        }
        if (PdfObject* names = dict->Get(leafKey)) {
            const HeldObject a = HeldObject::link(reader, names);
            if (PdfArray* arr = a.array())
                onNames(arr);
            continue;
        }
        if (onPlain)
            onPlain(dict);
    }
}

} // namespace

void walkNameTree(PdfParser* reader, PdfObject* root, const char* context,
                  const std::function<void(PdfArray*)>& onNames,
                  const std::function<void(PdfDictionary*)>& onPlain)
{
    walkTree(reader, root, context, "Names", onNames, onPlain);
}

void walkNumberTree(PdfParser* reader, PdfObject* root, const char* context,
                    const std::function<void(PdfArray*)>& onNums)
{
    walkTree(reader, root, context, "Nums", onNums, {});
}

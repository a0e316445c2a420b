/*
 * Cross-checks the method catalogue against the access rules, the input bounds and the handled
 * methods, collecting one readable line per mismatch. One pass over the catalogue checks its
 * order, numbering and duplicates, and that each method has both an access rule and a bounds line.
 * Then each rule, bound and handled name is looked up in the catalogue. Each parameter a rule or
 * bound names is matched against the method's in-parameters and their kinds.
 */
#include "calls/methodtables.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace kervo::appserver {

namespace {

const ParamDef *inParam(const MethodDef &def, std::string_view name)
{
    // Out-parameters are skipped: rules and bounds may only name what the caller sends.
    for (const ParamDef &p : def.params)
        if (!p.out && name == p.name)
            return &p;
    return nullptr;
}

bool isNumber(ParamKind kind)
{
    return kind == ParamKind::Int32 || kind == ParamKind::Int64 || kind == ParamKind::Double;
}

} // namespace

std::vector<std::string> methodTableProblems(const MethodTables &tables)
{
    std::vector<std::string> problems;
    const auto problem = [&](std::string_view method, const std::string &what) {
        problems.push_back(std::string(method) + ": " + what);
    };

    std::set<std::string_view> names;
    bool oursBegun = false;
    for (size_t i = 0; i < tables.catalogue.size(); ++i) {
        const MethodDef &def = tables.catalogue[i];
        // The described methods keep their numbers: ours come after all of them.
        if (oursBegun && !def.ours)
            problem(def.name, "bizim yöntemlerimizden sonra duruyor");
        // Once one of our methods is seen the flag stays set, so any described method later in the
        // list is reported.
        oursBegun = oursBegun || def.ours;
        // Numbers run from 1 with the position: a method on the third line must carry 3, and one
        // carrying 4 there is reported with both numbers.
        if (def.number != int(i) + 1)
            problem(def.name, "katalogun " + std::to_string(i + 1) + ". satırında " +
                                  std::to_string(def.number) + " numarasıyla duruyor");
        if (!names.insert(def.name).second)
            problem(def.name, "katalogda iki kez var");
        if (!tables.access.count(def.name))
            problem(def.name, "erişim kuralı yok");
        if (!tables.bounds.count(def.name))
            problem(def.name, "girdi sınırları satırı yok");
    }
    const auto find = [&](std::string_view name) -> const MethodDef * {
        for (const MethodDef &def : tables.catalogue)
            if (name == def.name)
                return &def;
        return nullptr;
    };

    for (const auto &[method, rule] : tables.access) {
        const MethodDef *def = find(method);
        if (!def) {
            problem(method, "erişim kuralı var ama katalogda yok");
            continue;
        }
        for (const ParamRule &p : rule.params) {
            const ParamDef *param = inParam(*def, p.param);
            // A rule that reads a computer id or a customer text needs a String parameter; every
            // other rule reads an Int32.
            const bool text = p.names == Names::Computer || p.names == Names::CustomerText;
            if (!param)
                problem(method, std::string("erişim kuralının parametresi ") + p.param +
                                    " yöntemin girdisi değil");
            else if (param->kind != (text ? ParamKind::String : ParamKind::Int32))
                problem(method, std::string("erişim kuralı ") + p.param + " parametresini " +
                                    (text ? "metin" : "tamsayı") + " olarak okuyor, o " +
                                    paramKindName(param->kind));
        }
    }

    for (const auto &[method, bounds] : tables.bounds) {
        const MethodDef *def = find(method);
        if (!def) {
            problem(method, "girdi sınırları var ama katalogda yok");
            continue;
        }
        for (const InputBound &b : bounds) {
            const ParamDef *param = inParam(*def, b.param);
            // A bound with maxChars above 0 is taken as a text bound. One with 0 is taken as
            // numeric, so such a bound on a String parameter is reported.
            const bool text = b.maxChars > 0;
            if (!param)
                problem(method, std::string("girdi sınırının parametresi ") + b.param +
                                    " yöntemin girdisi değil");
            else if (text ? param->kind != ParamKind::String : !isNumber(param->kind))
                problem(method, std::string(text ? "metin" : "sayı") + " sınırı " + b.param +
                                    " parametresine uymuyor, o " + paramKindName(param->kind));
        }
    }

    for (const std::string &method : tables.handled)
        if (!find(method))
            problem(method, "işleyicisi var ama katalogda yok");
    // Sorted so the list reads the same whatever the hash maps' iteration order.
    std::sort(problems.begin(), problems.end());
    return problems;
}

} // namespace kervo::appserver
